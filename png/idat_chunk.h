#pragma once

#include <cstdint>

#include "png/chunk.h"

namespace tavlo {

// The image data chunk. Compressed data is never kept: the chunk holds only
// the working state of the pixel codec while a load or a save runs.
class IdatChunk : public Chunk {
  public:
    using Chunk::Chunk;

    uint32_t Width = 0;
    uint32_t Height = 0;
    // Bytes of the row being coded, without the filter byte: the picture's
    // row, or the current Adam7 pass row.
    uint32_t RowLength = 0;
    // Distance to the "left" neighbour that the filters use.
    uint32_t BytesPerPixel = 0;
};

class ChunkWalker;
class Stream;

// The image data chunk's loader and saver. They are the held picture's
// codec and live beside it: the loader of the first image data chunk decodes
// the whole picture into the header's image buffer, reading the following
// image data chunks itself; the saver encodes the held picture afresh with
// the image's settings and writes it as one or more image data chunks.
bool LoadImageData(Chunk& chunk, ChunkWalker& walker);
void SaveImageData(Chunk& chunk, Stream& stream);

}  // namespace tavlo
