#pragma once

#include <array>
#include <cstdint>

namespace tavlo {

struct Adam7Pass {
    uint32_t StartRow;
    uint32_t StartColumn;
    uint32_t RowStep;
    uint32_t ColumnStep;
};

// Which pass carries each pixel of every 8 x 8 block:
//   0 5 3 5 1 5 3 5
//   6 6 6 6 6 6 6 6
//   4 5 4 5 4 5 4 5
//   6 6 6 6 6 6 6 6
//   2 5 3 5 2 5 3 5
//   6 6 6 6 6 6 6 6
//   4 5 4 5 4 5 4 5
//   6 6 6 6 6 6 6 6
inline constexpr std::array<Adam7Pass, 7> Adam7Passes = {{
    {0, 0, 8, 8},
    {0, 4, 8, 8},
    {4, 0, 8, 4},
    {0, 2, 4, 4},
    {2, 0, 4, 2},
    {0, 1, 2, 2},
    {1, 0, 2, 1},
}};

// Pixels per row of a pass; 0 when the picture is narrower than its start column.
constexpr uint32_t PassWidth(const Adam7Pass& pass, uint32_t width) {
    if (width <= pass.StartColumn) return 0;
    return uint32_t((uint64_t(width) - pass.StartColumn + pass.ColumnStep - 1) / pass.ColumnStep);
}

}  // namespace tavlo
