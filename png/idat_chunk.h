#pragma once

#include <cstdint>

#include "png/chunk.h"

namespace tavlo {

// The image data chunk. Loaded and saved by the held picture's codec
// (png/held/image_data.h), its compressed data is never kept: the chunk holds
// only the working state of that codec while a load or a save runs.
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

}  // namespace tavlo
