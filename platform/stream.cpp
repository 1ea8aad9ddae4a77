#include "platform/stream.h"

namespace tavlo {

void WriteUint32BigEndian(Stream& stream, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                              uint8_t(value)};
    stream.Write(bytes, 4);
}

uint32_t ReadUint32BigEndian(Stream& stream) {
    uint8_t bytes[4] = {};
    stream.Read(bytes, 4);
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

}  // namespace tavlo
