#pragma once

#include <cstdint>

namespace tavlo {

class IdatChunk;
class IhdrChunk;
struct CodecStream;

// Grey pictures are held as indices into a palette of grey levels (through
// the gamma table); other colour types keep their palette.
void FillGreyPalette(IhdrChunk& header, const uint8_t gammaTable[256]);

// The drivers: inflate, unfilter and place every row of the picture, or of
// every Adam7 pass, until the picture is complete or the data fails. They
// expect the row buffers and RowLength of IdatChunk set for the whole picture
// and a picture buffer that matches the header (see HoldsPicture).
void DecodeSequential(IdatChunk& chunk, CodecStream& z, uint32_t& crc);
void DecodeInterlaced(IdatChunk& chunk, CodecStream& z, uint32_t& crc);

}  // namespace tavlo
