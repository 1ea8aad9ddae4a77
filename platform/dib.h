#pragma once

#include <array>
#include <cstdint>

namespace tavlo {

// The fields of a device-independent bitmap's information header, with the
// meanings the BMP format gives them. Rows are bottom-up when Height > 0.
struct BitmapInfoHeader {
    uint32_t Size = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t SizeImage = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
// Bit fields with an alpha mask too, as Windows CE writes them.
constexpr uint32_t kBiAlphaBitfields = 6;

// One colour table entry, in the byte order of the BMP format.
struct RgbQuad {
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    uint8_t Reserved = 0;

    friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

struct BitmapInfo {
    BitmapInfoHeader Header;
    std::array<RgbQuad, 256> Colors{};
};

// Bytes per row of a bitmap whose rows are padded to 4 bytes.
constexpr uint64_t DibRowStride(uint64_t width, uint32_t bitsPerPixel) {
    return ((bitsPerPixel * width + 31) & ~uint64_t(31)) / 8;
}

}  // namespace tavlo
