#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "png/codec/filters.h"

namespace tavlo {

namespace {

// Unlike unfiltering, filtering reads only unfiltered bytes, so every
// position is independent and these loops vectorise.

// The loops run over the bytes that have a left neighbour with pointers
// offset by the distance, which keeps the index arithmetic simple enough for
// the vectoriser.

void SubRow(const uint8_t* __restrict raw, uint8_t* __restrict out, uint32_t n, uint32_t d) {
    const uint32_t head = std::min(d, n);
    for (uint32_t i = 0; i < head; ++i) out[i] = raw[i];
    const uint8_t* left = raw;
    raw += head;
    out += head;
    for (uint32_t i = 0; i < n - head; ++i) out[i] = uint8_t(raw[i] - left[i]);
}

void UpRow(const uint8_t* __restrict raw, const uint8_t* __restrict prev, uint8_t* __restrict out,
           uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] = uint8_t(raw[i] - prev[i]);
}

void AverageRow(const uint8_t* __restrict raw, const uint8_t* __restrict prev,
                uint8_t* __restrict out, uint32_t n, uint32_t d) {
    const uint32_t head = std::min(d, n);
    for (uint32_t i = 0; i < head; ++i) out[i] = uint8_t(raw[i] - (prev[i] >> 1));
    const uint8_t* left = raw;
    raw += head;
    prev += head;
    out += head;
    for (uint32_t i = 0; i < n - head; ++i) {
        out[i] = uint8_t(raw[i] - ((unsigned(prev[i]) + left[i]) >> 1));
    }
}

void PaethRow(const uint8_t* __restrict raw, const uint8_t* __restrict prev,
              uint8_t* __restrict out, uint32_t n, uint32_t d) {
    const uint32_t head = std::min(d, n);
    for (uint32_t i = 0; i < head; ++i) out[i] = uint8_t(raw[i] - prev[i]);
    const uint8_t* left = raw;
    const uint8_t* upperLeft = prev;
    raw += head;
    prev += head;
    out += head;
    for (uint32_t i = 0; i < n - head; ++i) {
        out[i] = uint8_t(raw[i] - PaethPredictor(left[i], prev[i], upperLeft[i]));
    }
}

}  // namespace

void FilterBytes(uint8_t filterType, const uint8_t* raw, const uint8_t* prev, uint8_t* out,
                 uint32_t count, uint32_t distance) {
    switch (filterType) {
        case FilterSub: SubRow(raw, out, count, distance); break;
        case FilterUp: UpRow(raw, prev, out, count); break;
        case FilterAverage: AverageRow(raw, prev, out, count, distance); break;
        case FilterPaeth: PaethRow(raw, prev, out, count, distance); break;
        default:
            if (count > 0) std::memcpy(out, raw, count);
            break;
    }
}

uint32_t ScoreFilteredRow(const uint8_t* row, uint32_t count) {
    uint32_t score = 0;
    for (uint32_t j = 2; j < count; ++j) {
        score += unsigned(row[j] == row[j - 1]) | unsigned(row[j] == row[j - 2]);
    }
    return score;
}

bool NeedsScores(FilterSet filters) {
    return std::popcount(unsigned(filters & 0x1F)) >= 2;
}

uint8_t PickFilter(FilterSet filters, const std::array<uint32_t, 5>& scores) {
    filters &= 0x1F;
    if (!NeedsScores(filters))
        return filters == 0 ? 0 : uint8_t(std::countr_zero(unsigned(filters)));
    uint8_t best = FilterNone;
    uint32_t bestScore = 0;
    for (uint8_t t = FilterNone; t <= FilterPaeth; ++t) {
        if ((filters & (1u << t)) && scores[t] > bestScore) {
            best = t;
            bestScore = scores[t];
        }
    }
    return best;
}

}  // namespace tavlo
