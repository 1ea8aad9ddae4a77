#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace tavlo {

class Stream;

// What both directions of the codec hand to zlib: the zlib stream record,
// the buffer of compressed bytes and the stream they come from or go to.
// It lives on the stack of one load or save.
struct CodecStream {
    z_stream Zlib{};
    std::vector<uint8_t> Buffer;
    tavlo::Stream* Stream = nullptr;
};

// Compressed data is read, and written out, in slices of this size: the
// largest chunk this program writes.
constexpr uint32_t kIdatSliceSize = 65535;

}  // namespace tavlo
