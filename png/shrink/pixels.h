#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "png/codec/raw_picture.h"

namespace tavlo {

// One pixel as straight colour and alpha, every sample at the full scale of
// T: 8 bits for pictures of 8 bits or fewer, 16 bits for pictures that need
// them. Lower depths are scaled up exactly (a 2-bit 1 is 85), so two pixels
// are the same colour exactly when they are equal.
template <typename T>
struct Rgba {
    T R, G, B, A;
    bool operator==(const Rgba&) const = default;
};

template <typename T>
struct Pixels {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<Rgba<T>> At;  // row by row
};

// The picture at 8 bits per sample when its 16-bit samples (and its tRNS
// colour key) all repeat their high byte in their low byte, which is exactly
// what a 16-bit file of an 8-bit picture holds; nothing otherwise.
std::optional<RawPicture> EightBitsIfExact(const RawPicture& picture);

// Every pixel of a picture of 8 bits or fewer, with palette and tRNS applied;
// nothing when a palette index points past the palette, which leaves the
// pixel's colour to the reader.
std::optional<Pixels<uint8_t>> PixelsOf8(const RawPicture& picture);
// Every pixel of a 16-bit picture.
Pixels<uint16_t> PixelsOf16(const RawPicture& picture);

}  // namespace tavlo
