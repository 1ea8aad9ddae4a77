// GIF reader under fuzzing: any byte string is loaded, the first frame's
// bitmap is made as the application asks for it and converted to a PNG
// image, saved at the settings of the input's last bytes; the later frames
// are decoded too, since their data takes the same road when a caller asks
// for them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/bitmap_conversion.h"
#include "fuzz/encoder_settings.h"
#include "fuzz/fuzz_support.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/memory_stream.h"

namespace {

// Decoding every frame of a long animation, or a large later frame, adds
// time, not new paths: the first frame already takes every road.
constexpr int32_t kFramesDecoded = 4;
constexpr int64_t kLargestLaterFrame = 256 * 256;

void CheckFrameBitmap(const tavlo::GifFrame& frame, const tavlo::Bitmap& bitmap) {
    if (bitmap.BitsPerPixel() != 24 || bitmap.Width() != frame.Width ||
        std::abs(int64_t(bitmap.Height())) != frame.Height) {
        tavlo::fuzz::Fail("frame %dx%d gave a %dx%d bitmap of %d bits", frame.Width, frame.Height,
                          bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavlo::GifImage gif;
    tavlo::MemoryReadStream input({data, size});
    if (!gif.LoadFromStream(input)) {
        if (gif.FrameCount() != 0)
            tavlo::fuzz::Fail("a failed load kept %d frames", gif.FrameCount());
        return 0;
    }
    const tavlo::Bitmap* bitmap = gif.CurrentBitmap();
    if (bitmap) {
        CheckFrameBitmap(*gif.Frame(0), *bitmap);
        tavlo::fuzz::ConvertAndEncode(*bitmap, tavlo::fuzz::EncoderSettingsFromTail(data, size));
    }
    for (int32_t i = 1; i < gif.FrameCount() && i < kFramesDecoded; ++i) {
        tavlo::GifFrame* frame = gif.Frame(i);
        if (int64_t(frame->Width) * frame->Height > kLargestLaterFrame) continue;
        if (const tavlo::Bitmap* later = frame->FrameBitmap()) CheckFrameBitmap(*frame, *later);
    }
    return 0;
}
