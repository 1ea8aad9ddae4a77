#pragma once

#include <cstdint>
#include <span>

namespace tavlo {

class Bitmap;

// Unpacks BI_RLE8 (bitmap of 8 bits per pixel) or BI_RLE4 (4 bits per pixel)
// data into a freshly made, zero-filled, bottom-up bitmap. Pixels that the
// data skips keep index 0. False when a run or a move leaves the picture, or
// when the data ends before the last row does.
bool DecodeRle(std::span<const uint8_t> data, Bitmap& bitmap);

}  // namespace tavlo
