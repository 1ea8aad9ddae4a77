#include "png/codec/row_encoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "png/codec/deflater.h"
#include "png/codec/filters.h"

namespace tavlo {

const uint8_t* RowCandidates::Filtered(uint8_t filterType, uint8_t* space) {
    if (filterType == FilterNone) return raw_;
    if (made_ & (1u << filterType)) return filtered_[filterType].data();
    uint8_t* row = space ? space : filtered_[filterType].data();
    FilterBytes(filterType, raw_, previous_, row, count_, distance_);
    if (!space) made_ |= FilterSet(1u << filterType);
    return row;
}

FilterSet FilterSetChooser::Candidates() const {
    return filters_ & 0x1F;
}

uint8_t FilterSetChooser::Choose(RowCandidates& row) {
    std::array<uint32_t, 5> scores{};
    if (NeedsScores(filters_)) {
        for (uint8_t t = FilterNone; t <= FilterPaeth; ++t) {
            if (filters_ & (1u << t)) scores[t] = ScoreFilteredRow(row.Filtered(t), row.Count());
        }
    }
    return PickFilter(filters_, scores);
}

void DeflatedRows::Take(uint8_t filterType, const uint8_t* row, uint32_t count) {
    deflater_.Feed(&filterType, 1);
    deflater_.Feed(row, count);
}

void KeptRows::Take(uint8_t filterType, const uint8_t* row, uint32_t count) {
    uint8_t* space = Bytes.data() + kept_ + 1;
    space[-1] = filterType;
    if (row != space && count > 0) std::memcpy(space, row, count);
    kept_ += size_t(count) + 1;
}

RowEncoder::RowEncoder(FilterChooser& chooser, uint32_t distance, FilteredRowSink& sink)
    : chooser_(chooser), sink_(sink) {
    candidates_.distance_ = distance;
}

bool RowEncoder::Reserve(uint32_t maxRowBytes) {
    const FilterSet wanted = chooser_.Candidates();
    try {
        for (std::vector<uint8_t>& raw : raw_) raw.assign(maxRowBytes, 0);
        for (uint8_t t = FilterSub; t <= FilterPaeth; ++t) {
            if (wanted & (1u << t)) candidates_.filtered_[t].assign(maxRowBytes, 0);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void RowEncoder::StartPass(uint32_t rowBytes) {
    candidates_.count_ = rowBytes;
    // One raw row stands for the zeros above the first; the caller fills the other.
    std::fill_n(raw_[1].begin(), rowBytes, 0);
    previous_ = raw_[1].data();
}

uint8_t RowEncoder::EncodeRow(const uint8_t* raw) {
    candidates_.raw_ = raw;
    candidates_.previous_ = previous_;
    candidates_.made_ = 0;
    const uint8_t filterType = chooser_.Choose(candidates_);
    const uint32_t count = candidates_.count_;
    sink_.Take(filterType, candidates_.Filtered(filterType, sink_.Space(count)), count);
    previous_ = raw;
    return filterType;
}

}  // namespace tavlo
