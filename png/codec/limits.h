#pragma once

#include <cstdint>

#include "platform/memory_limits.h"

namespace tavlo {

// How much a file may make a load take. A file of a few bytes can declare a
// huge picture, a huge chunk or countless chunks; past these lines the load
// is refused instead of tried. Tests and fuzzing draw the lines closer.
struct Limits {
    // Pixels and alpha plane of the decoded picture together; the pictures
    // of an animation all count together.
    uint64_t PictureBytes = MaxPictureBytes();
    // Data of one chunk: a length field of 2^31 or more is damage.
    uint32_t ChunkBytes = 0x7FFFFFFF;
    // Chunks read, not counting the run of image data chunks that the decoder
    // reads itself. Each costs a chunk object; real files hold a few dozen,
    // while a small file of empty chunks would take gigabytes and minutes.
    uint32_t ChunkCount = 100000;
};

}  // namespace tavlo
