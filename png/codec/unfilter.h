#pragma once

#include <cstdint>

namespace tavlo {

// Reverses the filter of a row against the previous row: row and prior
// hold count bytes each, distance is the filters' left-neighbour distance.
// Unknown filter types leave the row as it is.
void UnfilterBytes(uint8_t filterType, uint8_t* row, const uint8_t* prior, uint32_t count,
                   uint32_t distance);

}  // namespace tavlo
