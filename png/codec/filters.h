#pragma once

#include <array>
#include <cstdint>

#include "png/codec/filter_set.h"

namespace tavlo {

// The PNG row filters. Each one writes x minus a prediction made from the
// neighbours of x, on the unfiltered rows:   c b
//                                            a x
// a and c are 0 for the first pixel of a row; b and c are 0 on the first row
// of a picture or pass.
enum FilterType : uint8_t {
    FilterNone = 0,     // x
    FilterSub = 1,      // x - a
    FilterUp = 2,       // x - b
    FilterAverage = 3,  // x - (a + b) / 2
    FilterPaeth = 4,    // x - PaethPredictor(a, b, c)
};

// One candidate row: filters count bytes of raw against prev (the previous
// unfiltered row) into out; distance is the left-neighbour distance.
void FilterBytes(uint8_t filterType, const uint8_t* raw, const uint8_t* prev, uint8_t* out,
                 uint32_t count, uint32_t distance);

// How many bytes of a filtered row repeat one of the two bytes before them;
// rows shorter than 3 bytes score 0.
uint32_t ScoreFilteredRow(const uint8_t* row, uint32_t count);

// The filter for a row given the scores of the candidates: none allowed or
// only None gives 0; one allowed filter is taken as it is; otherwise the
// highest score among the allowed filters, the lower type on a tie, and None
// when no allowed filter scores above 0. Only the scores of allowed filters
// are read, and only when two or more are allowed.
uint8_t PickFilter(FilterSet filters, const std::array<uint32_t, 5>& scores);
bool NeedsScores(FilterSet filters);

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

// Reverses the filter of a row against the previous row: row and prior
// hold count bytes each, distance is the filters' left-neighbour distance.
// Unknown filter types leave the row as it is.
void UnfilterBytes(uint8_t filterType, uint8_t* row, const uint8_t* prior, uint32_t count,
                   uint32_t distance);

}  // namespace tavlo
