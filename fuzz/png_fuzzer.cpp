// PNG reader under fuzzing: any byte string is loaded; a picture that loads
// cleanly is saved at the encoder settings that the input's last bytes give
// and read back, and the copy must hold the picture that was written (exactly
// the same pixels, colours mapped only by the gamma tables when a gAMA chunk
// has them).

#include <cstddef>
#include <cstdint>

#include "fuzz/encoder_settings.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_compare.h"
#include "platform/memory_stream.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/chunk_policy.h"

namespace {

using tavlo::MemoryReadStream;
using tavlo::PngImage;

// Encoding work grows with the picture while the input stays small, and a
// run is bounded by its input anyway: beyond these lines a load is refused
// instead of making every run slow without finding more.
tavlo::Limits FuzzLimits() {
    tavlo::Limits limits;
    limits.PictureBytes = tavlo::fuzz::kMaxEncodedPictureBytes;
    // libFuzzer's inputs are 64 KiB at most (scripts/fuzz.sh).
    limits.ChunkBytes = 65536;
    limits.ChunkCount = 1000;
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tavlo::fuzz::EncoderSettings settings = tavlo::fuzz::EncoderSettingsFromTail(data, size);
    PngImage image;
    image.Limits = FuzzLimits();
    image.StrictCrc = settings.StrictCrc;
    MemoryReadStream input({data, size});
    image.LoadFromStream(input);
    if (image.ErrorCode != tavlo::NoError || !image.Header()) return 0;

    // As the application does after a load, so that gAMA is written ahead
    // of the pixels and a reader applies it to them.
    tavlo::MoveImageDataBeforeLast(image);

    PngImage reloaded;
    tavlo::fuzz::SaveAndReload(image, settings, reloaded);
    if (reloaded.ErrorCode != tavlo::NoError) {
        tavlo::fuzz::Fail("a saved picture does not load again (error %d; %s)",
                          int(reloaded.ErrorCode), settings.Description().c_str());
    }
    if (!tavlo::HoldsWrittenPicture(image, reloaded)) {
        tavlo::fuzz::Fail("a saved picture reloads with other pixels (%s)",
                          settings.Description().c_str());
    }
    return 0;
}
