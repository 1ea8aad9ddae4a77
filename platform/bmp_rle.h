#pragma once

#include <cstdint>
#include <span>

namespace tavlo {

class Bitmap;

// Unpacks BI_RLE8 (bitmap of 8 bits per pixel) or BI_RLE4 (4 bits per pixel)
// data into a freshly made, zero-filled, bottom-up bitmap. Pixels that the
// data skips keep index 0, pixels past a row's end are dropped. False when a
// move leaves the picture, when pixels or lines follow the last row, or when
// the data ends, without an end-of-bitmap mark, before the last row is full.
bool DecodeRle(std::span<const uint8_t> data, Bitmap& bitmap);

}  // namespace tavlo
