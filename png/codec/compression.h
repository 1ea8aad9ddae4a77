#pragma once

#include <cstdint>

namespace tavlo {

class Stream;
struct CodecStream;

// Prepares z to deflate into stream: a compressed-data buffer of
// chunkSize bytes (the data length of every "IDAT" chunk but the last) and
// zlib at the level, limited to 0 to 9 so that zlib always accepts it.
// False, with nothing to release, when memory or zlib refuse.
bool StartCompression(CodecStream& z, Stream& stream, int level, uint32_t chunkSize);
// Feeds count bytes to the compressor; writes an "IDAT" chunk each time the
// buffer fills.
void CompressPiece(CodecStream& z, const uint8_t* bytes, uint32_t count);
// Ends the zlib stream and writes what is left; never an empty chunk.
void FinishCompression(CodecStream& z);
// Releases what StartCompression made.
void EndCompression(CodecStream& z);

// One "IDAT" chunk: length, name, the count bytes, CRC.
void WriteIdatChunk(Stream& stream, const uint8_t* bytes, uint32_t count);

}  // namespace tavlo
