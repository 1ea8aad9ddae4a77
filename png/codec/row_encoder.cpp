#include "png/codec/row_encoder.h"

#include <algorithm>
#include <new>
#include <utility>

#include "png/codec/deflater.h"
#include "png/codec/filters.h"

namespace tavlo {

RowEncoder::RowEncoder(FilterSet filters, uint32_t distance, Deflater& deflater)
    : filters_(filters), distance_(distance), deflater_(deflater) {}

bool RowEncoder::Reserve(uint32_t maxRowBytes) {
    try {
        raw_.assign(maxRowBytes, 0);
        candidates_[0].assign(maxRowBytes, 0);
        for (uint8_t t = FilterSub; t <= FilterPaeth; ++t) {
            if (filters_ & (1u << t)) candidates_[t].assign(maxRowBytes, 0);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void RowEncoder::StartPass(uint32_t rowBytes) {
    rowBytes_ = rowBytes;
    std::fill_n(candidates_[0].begin(), rowBytes, 0);
}

uint8_t RowEncoder::EncodeRow() {
    for (uint8_t t = FilterSub; t <= FilterPaeth; ++t) {
        if (filters_ & (1u << t)) {
            FilterBytes(t, raw_.data(), candidates_[0].data(), candidates_[t].data(), rowBytes_,
                        distance_);
        }
    }
    // The raw row becomes the None candidate and, for the next row, the
    // previous row; the old previous row is free to be filled again.
    std::swap(raw_, candidates_[0]);
    std::array<uint32_t, 5> scores{};
    if (NeedsScores(filters_)) {
        for (uint8_t t = FilterNone; t <= FilterPaeth; ++t) {
            if (filters_ & (1u << t))
                scores[t] = ScoreFilteredRow(candidates_[t].data(), rowBytes_);
        }
    }
    const uint8_t filterType = PickFilter(filters_, scores);
    deflater_.Feed(&filterType, 1);
    deflater_.Feed(candidates_[filterType].data(), rowBytes_);
    return filterType;
}

}  // namespace tavlo
