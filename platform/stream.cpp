#include "platform/stream.h"

namespace tavlo {

void WriteUint32BigEndian(Stream& stream, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                              uint8_t(value)};
    stream.Write(bytes, 4);
}

}  // namespace tavlo
