#include "png/chunk.h"

namespace tavlo {

void Chunk::SetDataSize(uint32_t n) {
    Data.resize(size_t(n) + 1);
    DataSize = n;
}

}  // namespace tavlo
