#pragma once

#include <cstdint>

namespace tavlo {

// The Paeth predictor: of left (a), above (b) and upper left (c), the one
// closest to a + b - c, ties going to a, then b. Written without branches
// so that the filter loops around it stay straight-line code.
inline uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c) {
    const int pa0 = int(b) - int(c);  // p - a
    const int pb0 = int(a) - int(c);  // p - b
    const int pa = pa0 < 0 ? -pa0 : pa0;
    const int pb = pb0 < 0 ? -pb0 : pb0;
    const int pc = pa0 + pb0 < 0 ? -(pa0 + pb0) : pa0 + pb0;
    const int bOrC = pb <= pc ? b : c;
    return uint8_t(pa <= pb && pa <= pc ? a : bOrC);
}

}  // namespace tavlo
