#pragma once

#include <cstdint>

namespace tavlo {

class Chunk;
class Deflater;
class IdatChunk;
class Stream;

// The loader of the first image data chunk: decodes the whole picture into
// the header's image buffer, pulling the following image data chunks itself.
bool LoadImageData(Chunk& chunk, Stream& stream, const uint8_t name[4], uint32_t length);
// The saver of the image data chunk: encodes the held picture afresh with the
// image's settings and writes it as one or more image data chunks.
void SaveImageData(Chunk& chunk, Stream& stream);

// The saver's work before its deflater: feeds the held picture's rows,
// filtered as the image's settings choose, to any deflater; false, with
// nothing fed, when the picture cannot be written or memory is short.
bool EncodeImageData(IdatChunk& chunk, Deflater& deflater);

}  // namespace tavlo
