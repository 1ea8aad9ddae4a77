#pragma once

#include <cstdint>

namespace tavlo {

// How a PNG file stores its pixels: the header's colour type, bit depth and
// interlace method. Every row length, pixel size and filter distance of the
// program comes from here.
struct PixelFormat {
    uint8_t ColourType = 0;
    uint8_t BitDepth = 0;
    uint8_t InterlaceMethod = 0;

    // Samples of one pixel; 0 for a colour type PNG does not have.
    uint32_t SamplesPerPixel() const;
    // Bits of one pixel; 0 for a colour type PNG does not have.
    uint32_t BitsPerPixel() const { return SamplesPerPixel() * BitDepth; }
    // Bytes of one unfiltered row of width pixels, without the filter byte.
    uint64_t RowBytes(uint32_t width) const;
    // The filters' left-neighbour distance: the bytes of one pixel, at least 1.
    uint32_t FilterDistance() const;
    // PNG allows this bit depth for this colour type.
    bool HasValidDepth() const;
};

// The same rules for callers that hold a colour type and a bit depth apart.
inline uint32_t SamplesPerPixel(uint8_t colourType) {
    return PixelFormat{colourType, 8}.SamplesPerPixel();
}

}  // namespace tavlo
