#pragma once

#include <cstdint>

namespace tavlo {

class IdatChunk;
class Stream;
struct CodecStream;

// Inflates count bytes of image data into destination, reading the
// compressed stream out of as many "IDAT" chunks as it takes: at the end of
// a chunk's data (chunk.DataEnd) it checks that chunk's CRC under StrictCrc
// and steps into the next chunk, which must be "IDAT" (empty ones included).
// crc is the running CRC of the chunk being read. Returns count when all bytes
// came, fewer (maybe 0) when the file ended first, and -1 after a failure,
// which is recorded in the image's ErrorCode.
int32_t ReadRowData(IdatChunk& chunk, CodecStream& z, uint8_t* destination, uint32_t& crc,
                    uint32_t count);

// Reads what is left of the current chunk's data into the running CRC, so
// that the stream stands at that chunk's CRC however decoding ended.
void FinishChunkData(IdatChunk& chunk, CodecStream& z, uint32_t& crc);

}  // namespace tavlo
