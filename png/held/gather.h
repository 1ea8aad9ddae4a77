#pragma once

#include <cstdint>

namespace tavlo {

class IdatChunk;

// Writes one row of the held picture in PNG byte order (RowLength bytes) into
// destination: the mirror of the placement procedures. Truecolour samples go
// through InverseGammaTable; 16-bit pictures get their held byte as the high
// byte and 0 as the low byte; alpha comes from the alpha row.
using GatherRowProc = void (*)(const IdatChunk& chunk, const uint8_t* pixelRow,
                               uint8_t* destination, const uint8_t* alphaRow);
// The same for a row of Adam7 pass `pass`: pass pixel k comes from column
// StartColumn + k * ColumnStep.
using GatherPassRowProc = void (*)(const IdatChunk& chunk, int pass, const uint8_t* pixelRow,
                                   uint8_t* destination, const uint8_t* alphaRow);

// The bit depth a picture is written with: 2-bit pictures are held at 4 bits
// per pixel and written as 4-bit ones.
constexpr uint8_t EncodedBitDepth(uint8_t bitDepth) {
    return bitDepth == 2 ? 4 : bitDepth;
}

// The procedures for a colour type and an encoded bit depth; null for
// combinations that are not PNG ones.
GatherRowProc SelectGatherRow(uint8_t colourType, uint8_t bitDepth);
GatherPassRowProc SelectGatherPassRow(uint8_t colourType, uint8_t bitDepth);

}  // namespace tavlo
