#include "png/shrink/sixteen_sets/search_choices.h"

#include <algorithm>
#include <new>

#include "platform/parallel.h"
#include "png/codec/filters.h"
#include "png/shrink/sixteen_sets/search_rows.h"
#include "png/shrink/sixteen_sets/search_workers.h"

namespace tavlo {

namespace {

using RowKind = TrialChoices::RowKind;

// Row kinds are numbered in a byte.
constexpr size_t kMaxKinds = 256;

// Slices thinner than this cost more in thread start-up than they save.
constexpr uint32_t kMinBandRows = 64;

// A slice of rows scored on one thread, numbering its kinds on its own.
struct Band {
    uint32_t First = 0;
    uint32_t Last = 0;
    std::vector<RowKind> Kinds;
    std::array<uint64_t, kTrialCount> ScoreTotals{};
    bool Scored = false;
};

// The number of kind in kinds, added when new; kMaxKinds when full.
size_t NumberOf(std::vector<RowKind>& kinds, RowKind kind) {
    const auto found = std::find(kinds.begin(), kinds.end(), kind);
    if (found != kinds.end()) return size_t(found - kinds.begin());
    if (kinds.size() == kMaxKinds) return kMaxKinds;
    kinds.push_back(kind);
    return kinds.size() - 1;
}

std::array<uint32_t, 5> ScoreRow(const SearchRows& rows, const RowCursor& cursor,
                                 uint8_t* candidate) {
    std::array<uint32_t, 5> scores{};
    const uint32_t n = rows.RowLength();
    // Rows shorter than 3 bytes score 0 under every filter.
    if (n < 3) return scores;
    scores[FilterNone] = ScoreFilteredRow(cursor.Raw(), n);
    for (uint8_t t = FilterSub; t <= FilterPaeth; ++t) {
        FilterBytes(t, cursor.Raw(), cursor.Above(), candidate, n, rows.BytesPerPixel());
        scores[t] = ScoreFilteredRow(candidate, n);
    }
    return scores;
}

void AddScores(std::array<uint64_t, kTrialCount>& totals, RowKind kind,
               const std::array<uint32_t, 5>& scores) {
    for (int trial = 0; trial < kTrialCount; ++trial)
        totals[size_t(trial)] += scores[kind >> (3 * trial) & 7];
}

void ScoreBand(const SearchRows& rows, Band& band, uint8_t* rowKinds) {
    try {
        band.Kinds.reserve(kMaxKinds);
        RowCursor cursor(rows, band.First);
        std::vector<uint8_t> candidate(rows.RowLength() + 1);
        std::array<uint32_t, 5> lastScores{};
        size_t kind = kMaxKinds;
        for (; cursor.Row() < band.Last; cursor.Next()) {
            const std::array<uint32_t, 5> scores = ScoreRow(rows, cursor, candidate.data());
            // Neighbouring rows often score alike; then they choose alike.
            if (kind == kMaxKinds || scores != lastScores) {
                kind = NumberOf(band.Kinds, TrialChoices::KindOf(scores));
                if (kind == kMaxKinds) return;
                lastScores = scores;
            }
            rowKinds[cursor.Row()] = uint8_t(kind);
            AddScores(band.ScoreTotals, band.Kinds[kind], scores);
        }
        band.Scored = true;
    } catch (const std::bad_alloc&) {
    }
}

std::vector<Band> SplitRows(uint32_t height, int bandCount) {
    const uint32_t most = std::max<uint32_t>(1, height / kMinBandRows);
    const uint32_t count = std::clamp<uint32_t>(uint32_t(bandCount), 1, most);
    std::vector<Band> bands(count);
    for (uint32_t i = 0; i < count; ++i) {
        bands[i].First = uint32_t(uint64_t(height) * i / count);
        bands[i].Last = uint32_t(uint64_t(height) * (i + 1) / count);
    }
    return bands;
}

// Renumbers a band's rows into the table of the whole picture.
bool MergeBand(std::vector<RowKind>& kinds, const Band& band, uint8_t* rowKinds) {
    std::array<uint8_t, kMaxKinds> renumber{};
    for (size_t k = 0; k < band.Kinds.size(); ++k) {
        const size_t number = NumberOf(kinds, band.Kinds[k]);
        if (number == kMaxKinds) return false;
        renumber[k] = uint8_t(number);
    }
    for (uint32_t row = band.First; row < band.Last; ++row) rowKinds[row] = renumber[rowKinds[row]];
    return true;
}

bool SameFilters(const std::vector<RowKind>& kinds, int a, int b) {
    return std::all_of(kinds.begin(), kinds.end(),
                       [a, b](RowKind k) { return (k >> (3 * a) & 7) == (k >> (3 * b) & 7); });
}

}  // namespace

TrialChoices::RowKind TrialChoices::KindOf(const std::array<uint32_t, 5>& scores) {
    RowKind kind = 0;
    for (int trial = 0; trial < kTrialCount; ++trial) {
        kind |= RowKind(PickFilter(TrialFilters(trial), scores)) << (3 * trial);
    }
    return kind;
}

std::optional<TrialChoices> TrialChoices::Score(const SearchRows& rows, int bandCount) {
    TrialChoices choices;
    std::vector<Band> bands;
    try {
        choices.rowKinds_.resize(rows.Height());
        choices.kinds_.reserve(kMaxKinds);
        bands = SplitRows(rows.Height(), bandCount);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    uint8_t* rowKinds = choices.rowKinds_.data();
    ParallelJobs workers;
    workers.Start(bands.size(), [&](size_t i) { ScoreBand(rows, bands[i], rowKinds); });
    workers.Join();
    for (const Band& band : bands) {
        if (!band.Scored || !MergeBand(choices.kinds_, band, rowKinds)) return std::nullopt;
        for (int trial = 0; trial < kTrialCount; ++trial) {
            choices.scoreTotals_[size_t(trial)] += band.ScoreTotals[size_t(trial)];
        }
    }
    for (int trial = 0; trial < kTrialCount; ++trial) {
        int& representative = choices.representatives_[size_t(trial)];
        representative = 0;
        while (!SameFilters(choices.kinds_, representative, trial)) ++representative;
    }
    return choices;
}

}  // namespace tavlo
