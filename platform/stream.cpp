#include "platform/stream.h"

#include "platform/big_endian.h"

namespace tavlo {

void WriteUint32BigEndian(Stream& stream, uint32_t value) {
    uint8_t bytes[4];
    PutBigEndian32(bytes, value);
    stream.Write(bytes, 4);
}

uint32_t ReadUint32BigEndian(Stream& stream) {
    uint8_t bytes[4] = {};
    stream.Read(bytes, 4);
    return ReadBigEndian32(bytes);
}

}  // namespace tavlo
