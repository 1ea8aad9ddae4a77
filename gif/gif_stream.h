#pragma once

#include <cstdint>

#include "platform/stream.h"

namespace tavlo {

// The GIF reader takes what a stream has: a short read leaves zeros, and the
// block structure notices the end of the stream on its own.
inline bool AtEnd(const Stream& stream) {
    return stream.Position() >= stream.Size();
}

inline uint8_t ReadByte(Stream& stream) {
    uint8_t byte = 0;
    stream.Read(&byte, 1);
    return byte;
}

inline uint16_t Little16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace tavlo
