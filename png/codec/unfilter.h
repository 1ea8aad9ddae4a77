#pragma once

#include <cstdint>

namespace tavlo {

class IdatChunk;

// Reverses the filter of the row in DecodeRows[CurrentRow] (filter type in
// byte 0, RowLength bytes after it) against the previous row in the other
// buffer. Unknown filter types leave the row as it is.
void UnfilterRow(IdatChunk& chunk);

// The same on bare rows: row and prior hold count bytes each, distance is
// the filters' left-neighbour distance.
void UnfilterBytes(uint8_t filterType, uint8_t* row, const uint8_t* prior, uint32_t count,
                   uint32_t distance);

}  // namespace tavlo
