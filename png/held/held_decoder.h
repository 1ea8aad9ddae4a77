#pragma once

#include <cstdint>

namespace tavlo {

class FilteredRowSource;
class IdatChunk;
class IhdrChunk;

// Grey pictures are held as indices into a palette of grey levels (through
// the gamma table); other colour types keep their palette.
void FillGreyPalette(IhdrChunk& header, const uint8_t gammaTable[256]);

// Unfilters every row of the picture, or of every Adam7 pass, from the
// source and places it into the held picture, until the picture is complete
// or the source ends. Expects Width, Height and BytesPerPixel of IdatChunk
// set for the whole picture and a picture buffer that matches the header
// (see HoldsPicture); false when the rows do not fit in memory.
bool DecodeHeldPicture(IdatChunk& chunk, uint8_t interlaceMethod, FilteredRowSource& source);

}  // namespace tavlo
