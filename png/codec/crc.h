#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlo {

// Feeds count bytes into a running PNG CRC-32 (reflected polynomial 0xEDB88320).
// Start from 0xFFFFFFFF and XOR the end result with 0xFFFFFFFF.
uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t count);

// The stored CRC of a chunk: over its 4 name bytes followed by its data.
uint32_t ChunkCrc(const uint8_t name[4], const uint8_t* data, size_t count);

}  // namespace tavlo
