/*
 * Turns DIB pixel rows into blue, green, red bytes or 8-bit alpha, and judges which bitfield masks
 * can be used. Indexed rows look each index up in the colour table, taking a byte's high bits
 * first; 16- and 32-bit pixels are read little-endian into one value and split by a Channel per
 * mask; 24-bit rows are copied as they are. Channel shifts and scales by a mask's lowest bit and
 * bit count, which describe the channel only when the mask is one run.
 */
#include "platform/bmp_colors.h"

#include <bit>
#include <cstring>

namespace tavlo {

namespace {

// One channel of a packed pixel, scaled to 8 bits so that full scale stays
// full and every value lands on the nearest 8-bit level, whether the channel
// is narrower or wider than 8 bits.
class Channel {
  public:
    explicit Channel(uint32_t mask)
        : mask_(mask),
          shift_(mask ? std::countr_zero(mask) : 0),
          max_(mask ? (uint64_t(1) << std::popcount(mask)) - 1 : 0) {}

    uint8_t operator()(uint32_t pixel) const {
        if (max_ == 0) return 0;
        const uint64_t value = (pixel & mask_) >> shift_;
        // The usual 8-bit channel needs no division, which matters per pixel.
        if (max_ == 255) return uint8_t(value);
        // Rounds to nearest: a 5-bit value 16 gives (4080 + 15) / 31 = 132.
        return uint8_t((value * 255 + max_ / 2) / max_);
    }

  private:
    uint32_t mask_;
    int shift_;
    uint64_t max_;
};

void IndexedRowToBgr(const uint8_t* source, int32_t width, uint16_t bitsPerPixel,
                     const RgbQuad* colors, uint8_t* target) {
    const int perByte = 8 / bitsPerPixel;
    const uint32_t mask = (1u << bitsPerPixel) - 1;
    for (int32_t x = 0; x < width; ++x) {
        const int slot = x % perByte;
        // At 4 bits, x = 3 is slot 1 of byte 1, shifted by 0: the low nibble.
        const uint32_t index = (source[x / perByte] >> (8 - bitsPerPixel * (slot + 1))) & mask;
        const RgbQuad& colour = colors[index];
        *target++ = colour.Blue;
        *target++ = colour.Green;
        *target++ = colour.Red;
    }
}

uint32_t PackedPixel(const uint8_t* source, int bytesPerPixel) {
    uint32_t pixel = 0;
    // Bytes 0x1F 0x7C give 0x7C1F: the first byte is least significant.
    for (int i = bytesPerPixel - 1; i >= 0; --i) pixel = pixel << 8 | source[i];
    return pixel;
}

bool OneRun(uint32_t mask) {
    const uint32_t run = mask >> (mask ? std::countr_zero(mask) : 0);
    // With trailing zeros shifted out, one run is 2^n - 1, which shares no bit with 2^n; 0x7C00
    // gives 0x1F. Empty masks pass.
    return (run & (run + 1)) == 0;
}

bool InsidePixel(uint32_t mask, uint16_t bitsPerPixel) {
    // A 32-bit mask always fits, and a shift by 32 would be undefined.
    return bitsPerPixel >= 32 || (mask >> bitsPerPixel) == 0;
}

void PackedRowToBgr(const uint8_t* source, int32_t width, int bytesPerPixel,
                    const ColorMasks& masks, uint8_t* target) {
    const Channel red(masks.Red), green(masks.Green), blue(masks.Blue);
    for (int32_t x = 0; x < width; ++x, source += bytesPerPixel) {
        const uint32_t pixel = PackedPixel(source, bytesPerPixel);
        *target++ = blue(pixel);
        *target++ = green(pixel);
        *target++ = red(pixel);
    }
}

}  // namespace

ColorMasks DefaultMasks(uint16_t bitsPerPixel) {
    if (bitsPerPixel == 16) return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

bool MasksUsable(const ColorMasks& masks) {
    return OneRun(masks.Red) && OneRun(masks.Green) && OneRun(masks.Blue);
}

uint32_t UsableAlphaMask(const ColorMasks& masks, uint16_t bitsPerPixel) {
    const bool apart = (masks.Alpha & (masks.Red | masks.Green | masks.Blue)) == 0;
    return OneRun(masks.Alpha) && InsidePixel(masks.Alpha, bitsPerPixel) && apart ? masks.Alpha : 0;
}

void RowToBgr(const uint8_t* source, int32_t width, uint16_t bitsPerPixel, const RgbQuad* colors,
              const ColorMasks& masks, uint8_t* target) {
    switch (bitsPerPixel) {
        case 1:
        case 4:
        case 8: IndexedRowToBgr(source, width, bitsPerPixel, colors, target); break;
        case 16: PackedRowToBgr(source, width, 2, masks, target); break;
        case 24: std::memcpy(target, source, size_t(width) * 3); break;
        case 32: PackedRowToBgr(source, width, 4, masks, target); break;
        default: break;
    }
}

void RowToAlpha(const uint8_t* source, int32_t width, uint16_t bitsPerPixel, uint32_t alphaMask,
                uint8_t* target) {
    const int bytesPerPixel = bitsPerPixel / 8;
    const Channel alpha(alphaMask);
    for (int32_t x = 0; x < width; ++x, source += bytesPerPixel)
        *target++ = alpha(PackedPixel(source, bytesPerPixel));
}

}  // namespace tavlo
