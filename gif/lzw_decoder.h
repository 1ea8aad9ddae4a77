#pragma once

#include <cstdint>
#include <span>

namespace tavlo {

class PixelWriter;

// Decompresses one GIF image: data is the minimum code size byte followed by
// the data sub-blocks; colorBits (0 to 8) is the depth of the frame's colour
// table, which bounds every value. Each value goes to the writer in decoding
// order. Returns true when the data decoded without damage; what was
// written before any damage stays.
bool DecodeLzw(std::span<const uint8_t> data, uint8_t colorBits, PixelWriter& writer);

}  // namespace tavlo
