#include "platform/stream.h"

#include "platform/big_endian.h"

namespace tavlo {

void WriteUint32BigEndian(Stream& stream, uint32_t value) {
    uint8_t bytes[4];
    PutBigEndian32(bytes, value);
    stream.Write(bytes, 4);
}

}  // namespace tavlo
