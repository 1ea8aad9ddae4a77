#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "png/shrink/sixteen_sets/filter_search.h"

namespace tavlo {

class SearchRows;

// The filter that every trial writes on every row. A row's candidates and
// their scores depend only on the raw rows, never on the filter chosen for
// the row above, so one pass over the picture decides all sixteen trials.
// Rows are kept as numbers into a table of the distinct per-row choices of
// all trials (a handful of them: the choice depends only on how the four
// scores compare), one byte a row.
class TrialChoices {
  public:
    // Scores the picture's rows in `bands` slices on threads of their own.
    // Nothing when memory is short, or when rows differ in more ways than a
    // byte can number (the filter choice never makes that many).
    static std::optional<TrialChoices> Score(const SearchRows& rows, int bands);

    uint8_t Filter(int trial, uint32_t row) const {
        return uint8_t(kinds_[rowKinds_[row]] >> (3 * trial) & 7);
    }
    // The lowest trial index that writes the same filters as `trial` on every
    // row, and so the same bytes.
    int Representative(int trial) const { return representatives_[size_t(trial)]; }
    // The scores of the filters a trial writes, summed over all rows. More
    // repeated bytes tend to compress better: measuring such trials first
    // gives the others a small size to stop at early.
    uint64_t ScoreTotal(int trial) const { return scoreTotals_[size_t(trial)]; }

    // The choices of all trials for one row: 3 bits per trial, trial 0 lowest.
    using RowKind = uint64_t;
    // For scores of the four filters (index 1 Sub .. 4 Paeth; index 0 unused).
    static RowKind KindOf(const std::array<uint32_t, 5>& scores);

  private:
    std::vector<RowKind> kinds_;
    std::vector<uint8_t> rowKinds_;
    std::array<int, kTrialCount> representatives_{};
    std::array<uint64_t, kTrialCount> scoreTotals_{};
};

}  // namespace tavlo
