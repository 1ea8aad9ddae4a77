#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavlo {

// The rows of a picture as a file stores them: the seven Adam7 passes of an
// interlaced picture, or the whole picture as one pass. Decoder, encoder and
// the search all walk rows this way.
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

// A picture that is not interlaced is stored as one pass: the whole of it.
inline constexpr Adam7Pass kWholePicture = {0, 0, 1, 1};

constexpr int PassCount(uint8_t interlaceMethod) {
    return interlaceMethod == 1 ? 7 : 1;
}

constexpr const Adam7Pass& PassOf(uint8_t interlaceMethod, int index) {
    return interlaceMethod == 1 ? Adam7Passes[size_t(index)] : kWholePicture;
}

// Rows of a pass; 0 when the picture is shorter than its start row.
constexpr uint32_t PassHeight(const Adam7Pass& pass, uint32_t height) {
    if (height <= pass.StartRow) return 0;
    return uint32_t((uint64_t(height) - pass.StartRow + pass.RowStep - 1) / pass.RowStep);
}

}  // namespace tavlo
