#pragma once

#include <cstdint>

namespace tavlo {

class IdatChunk;

// Moves one unfiltered row (RowLength bytes in PNG order) into the held
// picture: the pixel row of the section (bottom-up, BGR, packed indices) and
// the alpha row of the alpha plane (used by colour types 4 and 6 only). 16-bit
// samples keep their high byte; truecolour samples pass through GammaTable.
using PlaceRowProc = void (*)(const IdatChunk& chunk, const uint8_t* source, uint8_t* pixelRow,
                              uint8_t* alphaRow);
// The same for a row of Adam7 pass `pass`: source pixel k goes to column
// StartColumn + k * ColumnStep. Sub-byte pixels are combined by OR, so the
// section must start zero-filled.
using PlacePassRowProc = void (*)(const IdatChunk& chunk, int pass, const uint8_t* source,
                                  uint8_t* pixelRow, uint8_t* alphaRow);

// The procedures for a colour type and bit depth; null for combinations that
// are not PNG ones (they have no held layout).
PlaceRowProc SelectPlaceRow(uint8_t colourType, uint8_t bitDepth);
PlacePassRowProc SelectPlacePassRow(uint8_t colourType, uint8_t bitDepth);

// Places one unfiltered row of rowBytes bytes, of the whole picture or of
// Adam7 pass `pass`, into picture row y of the held picture of the chunk's
// image, whose header must hold a picture (see HoldsPicture). Expects Width of
// IdatChunk set for the whole picture.
void PlaceHeldRow(IdatChunk& chunk, uint8_t interlaceMethod, int pass, uint32_t y,
                  const uint8_t* row, uint32_t rowBytes);

}  // namespace tavlo
