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

// The pixels of a picture, one row at a time, with palette and tRNS
// applied: a huge picture as pixels of four samples would take four times
// its own bytes, and every use walks it row by row anyway. The picture
// stays the caller's.
template <typename T>
class PixelRows {
  public:
    explicit PixelRows(const RawPicture& picture);

    uint32_t Width() const { return picture_.Format.Width; }
    uint32_t Height() const { return picture_.Format.Height; }
    // Row y's pixels, until the next call.
    const Rgba<T>* Row(uint32_t y);

  private:
    const RawPicture& picture_;
    std::optional<Rgba<T>> key_;
    std::vector<Rgba<T>> palette_;  // every index the depth allows; past the palette, black
    std::vector<Rgba<T>> row_;
};

// The picture at 8 bits per sample when its 16-bit samples (and its tRNS
// colour key) all repeat their high byte in their low byte, which is exactly
// what a 16-bit file of an 8-bit picture holds; nothing otherwise.
std::optional<RawPicture> EightBitsIfExact(const RawPicture& picture);

// Whether every pixel of the picture has a colour of its own: a palette
// index past the palette leaves the pixel's colour to the reader.
bool EveryPixelHasItsColour(const RawPicture& picture);

}  // namespace tavlo
