#pragma once

#include <cstdint>

#include "png/codec/raw_rows.h"
#include "png/codec/row_walk.h"

namespace tavlo {

// Between the rows of a picture and the rows of its passes: a pass row holds
// every ColumnStep-th pixel of one picture row, from StartColumn on.

// Cuts the width pixels of a pass out of a picture row into passRow. The
// bits after the last pixel of a row below 8 bits per pixel come out 0, so
// that what a buffer held before never reaches a file.
void ExtractPassRow(const uint8_t* pictureRow, const Adam7Pass& pass, uint32_t width,
                    uint32_t bitsPerPixel, uint8_t* passRow);

// Puts the width pixels of a pass row where they belong in a picture row.
void PlacePassRow(const uint8_t* passRow, const Adam7Pass& pass, uint32_t width,
                  uint32_t bitsPerPixel, uint8_t* pictureRow);

// The bytes of a format's image data before compression: every row of every
// pass that has pixels, each with its filter type byte.
uint64_t FilteredBytes(const RawFormat& format, uint8_t interlaceMethod);

}  // namespace tavlo
