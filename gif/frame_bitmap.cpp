#include "gif/frame_bitmap.h"

#include "gif/gif_frame.h"
#include "gif/lzw_decoder.h"
#include "gif/pixel_writer.h"

namespace tavlo {

namespace {

// Bytes of a 24-bit picture above which a frame must bring enough data to
// be able to fill it.
constexpr uint64_t kLargeFrameBytes = uint64_t(64) << 20;
// An LZW code is at least 3 bits wide and stands for at most one string of
// the table's length (4096) plus one value; a little room on top.
constexpr uint64_t kMostValuesPerCode = 4098;

}  // namespace

uint16_t FrameBitsPerPixel(uint8_t colorBits) {
    if (colorBits == 1) return 1;
    if (colorBits >= 2 && colorBits <= 4) return 4;
    return 8;
}

std::array<RgbQuad, 256> FrameColorTable(const GifPalette& palette) {
    std::array<RgbQuad, 256> table;
    table.fill({0x80, 0x80, 0x80, 0x80});
    const int32_t count = palette.Count == 0 ? 256 : palette.Count;
    for (int32_t i = 0; i < count && i < 256; ++i) {
        const GifRgb entry = palette.Entry(i);
        table[size_t(i)] = {entry.Blue, entry.Green, entry.Red, 0};
    }
    return table;
}

bool MakeIndexedFrameBitmap(const GifFrame& frame, FrameReading reading, Bitmap& bitmap,
                            bool& damaged) {
    damaged = false;
    const uint16_t bitsPerPixel = FrameBitsPerPixel(frame.ColorBits);
    // Pixels the data never reaches keep colour 0, as in any damaged
    // picture. But a few bytes of file must not make us write out gigabytes
    // of colour 0, so a large frame whose data could not fill it even at
    // best is refused before anything is reserved.
    const uint64_t pixels =
        uint64_t(frame.Width > 0 ? frame.Width : 0) * uint64_t(frame.Height > 0 ? frame.Height : 0);
    if (pixels * 3 > kLargeFrameBytes && pixels / kMostValuesPerCode > frame.Data.size() * 8 / 3) {
        damaged = true;
        return false;
    }
    if (!bitmap.Create(frame.Width, frame.Height, bitsPerPixel)) return false;
    bitmap.Colors() = FrameColorTable(frame.Palette());
    PixelWriter writer(frame.Width, frame.Height, bitsPerPixel, bitmap.Stride(), frame.Interlaced,
                       bitmap.Bits());
    const bool browsers = reading == FrameReading::Browsers;
    const LzwOutcome outcome =
        DecodeLzw(frame.Data, frame.ColorBits, writer,
                  browsers ? MinCodeSizes::UpToEleven : MinCodeSizes::UpToNine);
    damaged = outcome.Damaged || (browsers && outcome.InvalidCode);
    return true;
}

bool MakeFrameBitmap(GifFrame& frame, Bitmap& bitmap) {
    const bool hasPixels = frame.Width > 0 && frame.Height > 0;
    // The 24-bit result is the largest form the picture takes; refuse it up front.
    if (hasPixels && !BitmapSizeAllowed(frame.Width, frame.Height, 24)) {
        frame.Damaged = true;
        return false;
    }
    bool damaged = false;
    const bool made = MakeIndexedFrameBitmap(frame, FrameReading::Window, bitmap, damaged) &&
                      bitmap.ConvertTo24Bits();
    frame.Damaged = frame.Damaged || damaged || (hasPixels && !made);
    if (!made) bitmap.Clear();
    return made;
}

}  // namespace tavlo
