#pragma once

#include <cstdint>

namespace tavlo {

// Bit n allows PNG filter type n (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth).
using FilterSet = uint8_t;
constexpr FilterSet kFilterNone = 1 << 0;
constexpr FilterSet kFilterSub = 1 << 1;
constexpr FilterSet kFilterUp = 1 << 2;
constexpr FilterSet kFilterAverage = 1 << 3;
constexpr FilterSet kFilterPaeth = 1 << 4;

}  // namespace tavlo
