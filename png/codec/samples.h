#pragma once

#include <cstdint>

namespace tavlo {

// Sample number index of a stored row of depth bits per sample (1, 2, 4, 8
// or 16): samples below 8 bits are packed from the high bits of each byte,
// 16-bit samples are stored high byte first.
inline uint32_t SampleAt(const uint8_t* row, uint64_t index, uint8_t depth) {
    if (depth == 16) return uint32_t(row[index * 2]) << 8 | row[index * 2 + 1];
    if (depth == 8) return row[index];
    const uint64_t bit = index * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

inline void PutSample(uint8_t* row, uint64_t index, uint8_t depth, uint32_t value) {
    if (depth == 16) {
        row[index * 2] = uint8_t(value >> 8);
        row[index * 2 + 1] = uint8_t(value);
    } else if (depth == 8) {
        row[index] = uint8_t(value);
    } else {
        const uint64_t bit = index * depth;
        const uint32_t shift = 8 - depth - uint32_t(bit % 8);
        const uint32_t mask = ((1u << depth) - 1) << shift;
        uint8_t& byte = row[bit / 8];
        byte = uint8_t((byte & ~mask) | ((value << shift) & mask));
    }
}

}  // namespace tavlo
