#pragma once

#include <cstdint>

#include "platform/dib.h"

namespace tavlo {

// Where red, green and blue sit in a 16- or 32-bit pixel, and alpha when the
// file names a mask for it (0 without one).
struct ColorMasks {
    uint32_t Red = 0;
    uint32_t Green = 0;
    uint32_t Blue = 0;
    uint32_t Alpha = 0;

    friend bool operator==(const ColorMasks&, const ColorMasks&) = default;
};

// The layout a 16- or 32-bit bitmap has when it names no masks: 5-5-5 and 8-8-8.
ColorMasks DefaultMasks(uint16_t bitsPerPixel);

// Each colour mask is empty or one run of set bits; scattered bits describe
// no colour. Bits past the pixel's read as zero, as they always have.
bool MasksUsable(const ColorMasks& masks);

// The alpha mask when it is one run of set bits inside the pixel and apart
// from the colours'; else 0, and the pixels count as opaque.
uint32_t UsableAlphaMask(const ColorMasks& masks, uint16_t bitsPerPixel);

// Writes width pixels of one row as blue, green, red bytes, looking palette
// indices up in colors and splitting 16- and 32-bit pixels by masks.
void RowToBgr(const uint8_t* source, int32_t width, uint16_t bitsPerPixel, const RgbQuad* colors,
              const ColorMasks& masks, uint8_t* target);

// Writes the alpha of width 16- or 32-bit pixels of one row, one byte each,
// scaled to 8 bits as the colours are.
void RowToAlpha(const uint8_t* source, int32_t width, uint16_t bitsPerPixel, uint32_t alphaMask,
                uint8_t* target);

}  // namespace tavlo
