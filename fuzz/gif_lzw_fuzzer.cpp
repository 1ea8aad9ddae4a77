// The GIF image data decoder alone, on small frames: where the whole-file
// target spends most of its time turning large frames into 24-bit pictures,
// this one spends it in the LZW decoder and the interlaced pixel writer.
//
// Input: width - 1 (low 6 bits), height - 1 (low 6 bits), then a byte whose
// low nibble mod 9 is the colour table depth and whose top bit is the
// interlace flag, then the image data as a frame holds it (minimum code size,
// sub-blocks).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "gif/frame_bitmap.h"
#include "gif/gif_frame.h"
#include "platform/bitmap.h"

namespace {

// The colour index of pixel x in an indexed row.
uint8_t IndexAt(const uint8_t* row, int32_t x, uint16_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
        default: return row[x];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    tavlo::GifFrame frame(nullptr);
    frame.Width = (data[0] & 63) + 1;
    frame.Height = (data[1] & 63) + 1;
    frame.ColorBits = uint8_t((data[2] & 15) % 9);
    frame.Interlaced = (data[2] & 0x80) != 0;
    frame.SetPalette({frame.ColorBits ? 1 << frame.ColorBits : 0, {}});
    frame.Data.assign(data + 3, data + size);

    tavlo::Bitmap first, second, browsers;
    bool damaged = false, damagedAgain = false, damagedForBrowsers = false;
    if (!tavlo::MakeIndexedFrameBitmap(frame, tavlo::FrameReading::Window, first, damaged))
        tavlo::fuzz::Fail("a %dx%d frame gave no picture", frame.Width, frame.Height);
    // A frame is decoded again whenever its bitmap is made anew.
    tavlo::MakeIndexedFrameBitmap(frame, tavlo::FrameReading::Window, second, damagedAgain);
    const size_t bytes = first.Stride() * size_t(frame.Height);
    if (damaged != damagedAgain || second.Stride() != first.Stride() ||
        std::memcmp(first.Bits(), second.Bits(), bytes) != 0)
        tavlo::fuzz::Fail("decoding the same frame twice gave different pictures");
    // Read as browsers do, a frame whose codes are all sound decodes as the
    // window has it, and any damage the window sees counts there too.
    tavlo::MakeIndexedFrameBitmap(frame, tavlo::FrameReading::Browsers, browsers,
                                  damagedForBrowsers);
    const bool windowSize = !frame.Data.empty() && frame.Data[0] <= 9;
    if (windowSize && damaged && !damagedForBrowsers)
        tavlo::fuzz::Fail("damage the window sees was not counted when read as browsers do");
    if (windowSize && !damagedForBrowsers && std::memcmp(first.Bits(), browsers.Bits(), bytes) != 0)
        tavlo::fuzz::Fail("sound codes decoded differently when read as browsers do");

    // The colour table's depth bounds every index; without a table all are 0.
    const uint32_t largest = frame.ColorBits ? (1u << frame.ColorBits) - 1 : 0;
    for (int32_t y = 0; y < frame.Height; ++y) {
        for (int32_t x = 0; x < frame.Width; ++x) {
            const uint8_t index = IndexAt(first.Row(y), x, first.BitsPerPixel());
            if (index > largest)
                tavlo::fuzz::Fail("index %d at (%d, %d) is beyond a table of %d bits", index, x, y,
                                  frame.ColorBits);
        }
    }
    return 0;
}
