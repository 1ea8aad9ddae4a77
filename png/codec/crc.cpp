#include "png/codec/crc.h"

#include <array>

namespace tavlo {

namespace {

// Slicing by four: four tables let the loop take a 32-bit word per step,
// which matters because every byte of every chunk passes through here.
using CrcTables = std::array<std::array<uint32_t, 256>, 4>;

CrcTables BuildCrcTables() {
    CrcTables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n) {
        for (size_t t = 1; t < 4; ++t) {
            uint32_t previous = tables[t - 1][n];
            tables[t][n] = tables[0][previous & 0xFF] ^ (previous >> 8);
        }
    }
    return tables;
}

const CrcTables& Tables() {
    static const CrcTables tables = BuildCrcTables();
    return tables;
}

}  // namespace

uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t count) {
    const CrcTables& t = Tables();
    for (; count >= 4; count -= 4, bytes += 4) {
        crc ^= uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
               uint32_t(bytes[3]) << 24;
        crc =
            t[3][crc & 0xFF] ^ t[2][(crc >> 8) & 0xFF] ^ t[1][(crc >> 16) & 0xFF] ^ t[0][crc >> 24];
    }
    for (; count > 0; --count, ++bytes) crc = t[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t ChunkCrc(const uint8_t name[4], const uint8_t* data, size_t count) {
    return UpdateCrc(UpdateCrc(0xFFFFFFFFu, name, 4), data, count) ^ 0xFFFFFFFFu;
}

}  // namespace tavlo
