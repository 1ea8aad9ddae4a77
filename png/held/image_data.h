#pragma once

namespace tavlo {

class Chunk;
class ChunkWalker;
class Deflater;
class IdatChunk;
class Stream;

// The image data chunk's loader and saver, the held picture's codec, which
// the chunk layer calls through its kind table (image_data_kind.cpp hands
// them over): the loader of the first image data chunk decodes the whole
// picture into the header's image buffer, reading the following image data
// chunks itself; the saver encodes the held picture afresh with the image's
// settings and writes it as one or more image data chunks.
bool LoadImageData(Chunk& chunk, ChunkWalker& walker);
void SaveImageData(Chunk& chunk, Stream& stream);

// The saver's work before its deflater: feeds the held picture's rows,
// filtered as the image's settings choose, to any deflater; false, with
// nothing fed, when the picture cannot be written or memory is short.
bool EncodeImageData(IdatChunk& chunk, Deflater& deflater);

}  // namespace tavlo
