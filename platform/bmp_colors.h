#pragma once

#include <cstdint>

#include "platform/dib.h"

namespace tavlo {

// Where red, green and blue sit in a 16- or 32-bit pixel.
struct ColorMasks {
    uint32_t Red = 0;
    uint32_t Green = 0;
    uint32_t Blue = 0;

    friend bool operator==(const ColorMasks&, const ColorMasks&) = default;
};

// The layout a 16- or 32-bit bitmap has when it names no masks: 5-5-5 and 8-8-8.
ColorMasks DefaultMasks(uint16_t bitsPerPixel);

// Each mask is empty or one run of set bits; scattered bits describe no colour.
bool MasksUsable(const ColorMasks& masks);

// Writes width pixels of one row as blue, green, red bytes, looking palette
// indices up in colors and splitting 16- and 32-bit pixels by masks.
void RowToBgr(const uint8_t* source, int32_t width, uint16_t bitsPerPixel, const RgbQuad* colors,
              const ColorMasks& masks, uint8_t* target);

}  // namespace tavlo
