// Stand-in until the pixel codec exists: image data is kept as raw bytes.
#include "png/chunk_stream.h"
#include "png/codec/image_data.h"

namespace tavlo {

bool LoadImageData(Chunk& chunk, Stream& stream, const uint8_t name[4], uint32_t length) {
    return ReadChunk(chunk, stream, name, length);
}

void SaveImageData(Chunk& chunk, Stream& stream) { WriteChunk(chunk, stream); }

}  // namespace tavlo
