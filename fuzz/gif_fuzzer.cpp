// GIF reader under fuzzing: any byte string is loaded, the first frame's
// bitmap is made as the application asks for it and converted to a PNG
// image, saved at the settings of the input's last bytes; the later frames
// are decoded too, since their data takes the same road when a caller asks
// for them. The images are also composed on the logical screen, as the
// smallest-files mode does, both as an animation and as a still.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/rewrite/gif_animation.h"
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

// Composing keeps a copy of the screen per frame; past these it only takes
// more memory and time, not new paths.
constexpr int32_t kLargestComposedSide = 256;
constexpr int32_t kMostFramesComposed = 16;

bool WorthComposing(const tavlo::GifImage& gif) {
    if (gif.Frames.empty() || gif.FrameCount() > kMostFramesComposed) return false;
    const tavlo::GifFrame& first = *gif.Frames.front();
    for (int32_t side :
         {gif.ScreenWidth, gif.ScreenHeight, first.Left + first.Width, first.Top + first.Height})
        if (side > kLargestComposedSide) return false;
    for (const auto& frame : gif.Frames)
        if (int64_t(frame->Width) * frame->Height > kLargestLaterFrame) return false;
    return true;
}

// Each frame after the first holds what changed: drawn over the screen
// as it is, in place of what was there.
void DrawFrame(const tavlo::AnimationFrame& frame, tavlo::RawPicture& screen) {
    if (frame.Dispose != tavlo::FrameDispose::None || frame.Blend != tavlo::FrameBlend::Source)
        tavlo::fuzz::Fail("a frame needs more than to be drawn over the screen");
    const tavlo::RawFormat& format = frame.Picture.Format;
    for (uint32_t y = 0; y < format.Height; ++y) {
        std::memcpy(screen.Row(frame.Y + y) + size_t(frame.X) * 4, frame.Picture.Row(y),
                    size_t(format.Width) * 4);
    }
}

// The first frame is the whole screen, every frame lies on it in 8-bit RGBA,
// and the still is the screen once every frame is drawn.
void CheckComposition(tavlo::GifImage& gif) {
    const tavlo::ComposedGif composed = tavlo::ComposeGifAnimation(gif);
    const tavlo::SourcePicture still = tavlo::ComposeGifStill(gif);
    if (bool(composed.Animation) != bool(still.Picture))
        tavlo::fuzz::Fail("the animation and the still disagree on whether there is a picture");
    if (!composed.Animation) return;
    const tavlo::Animation& animation = *composed.Animation;
    if (animation.Frames.size() != gif.Frames.size())
        tavlo::fuzz::Fail("%zu images gave %zu frames", gif.Frames.size(), animation.Frames.size());
    tavlo::RawPicture screen = animation.Frames.front().Picture;
    if (screen.Format.Width != animation.Width || screen.Format.Height != animation.Height)
        tavlo::fuzz::Fail("the first frame is not the whole screen");
    for (const tavlo::AnimationFrame& frame : animation.Frames) {
        const tavlo::RawFormat& format = frame.Picture.Format;
        if (uint64_t(frame.X) + format.Width > animation.Width ||
            uint64_t(frame.Y) + format.Height > animation.Height || format.BitDepth != 8 ||
            format.ColourType != 6 ||
            frame.Picture.Rows.size() != size_t(format.Width) * format.Height * 4)
            tavlo::fuzz::Fail("a frame is not part of the screen in 8-bit RGBA");
        DrawFrame(frame, screen);
    }
    if (still.Picture->Rows != screen.Rows)
        tavlo::fuzz::Fail("the still is not the animation's last screen");
}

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
    if (WorthComposing(gif)) CheckComposition(gif);
    return 0;
}
