#pragma once

#include <cstdint>

#include "png/codec/adam7.h"

namespace tavlo {

// A picture that is not interlaced is stored as one pass: the whole of it.
inline constexpr Adam7Pass kWholePicture = {0, 0, 1, 1};

constexpr int PassCount(uint8_t interlaceMethod) { return interlaceMethod == 1 ? 7 : 1; }

constexpr const Adam7Pass& PassOf(uint8_t interlaceMethod, int index) {
    return interlaceMethod == 1 ? Adam7Passes[size_t(index)] : kWholePicture;
}

// Rows of a pass; 0 when the picture is shorter than its start row.
constexpr uint32_t PassHeight(const Adam7Pass& pass, uint32_t height) {
    if (height <= pass.StartRow) return 0;
    return uint32_t((uint64_t(height) - pass.StartRow + pass.RowStep - 1) / pass.RowStep);
}

}  // namespace tavlo
