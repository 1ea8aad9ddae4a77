#include "png/shrink/filter_strategies.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "png/codec/filters.h"
#include "png/codec/pass_rows.h"
#include "png/codec/row_encoder.h"

namespace tavlo {

namespace {

// How well a filtered row is expected to compress; lower is better.
class RowScorer {
  public:
    virtual ~RowScorer() = default;
    virtual double Cost(uint8_t filterType, const uint8_t* row, uint32_t count) = 0;
    // The candidate that went into the image data.
    virtual void Chosen(uint8_t /*filterType*/, const uint8_t* /*row*/, uint32_t /*count*/) {}
};

// The bytes taken as signed values, small ones meaning small differences:
// the classic heuristic of libpng.
class AbsoluteSumScorer : public RowScorer {
  public:
    double Cost(uint8_t, const uint8_t* row, uint32_t count) override {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < count; ++i) sum += uint8_t(std::abs(int(int8_t(row[i]))));
        return double(sum);
    }
};

// count * log2(count), looked up for the counts most rows have.
double CountTimesLog2(uint32_t count) {
    constexpr uint32_t kTableSize = 4096;
    static const std::array<double, kTableSize> table = [] {
        std::array<double, kTableSize> t{};
        for (uint32_t c = 1; c < kTableSize; ++c) t[c] = c * std::log2(double(c));
        return t;
    }();
    return count < kTableSize ? table[count] : count * std::log2(double(count));
}

// The row's Shannon entropy times its length, in bits: the size an ideal
// coder of single bytes would make of it.
class EntropyScorer : public RowScorer {
  public:
    double Cost(uint8_t, const uint8_t* row, uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) ++counts_[row[i]];
        // The sum of count * log2(count) over the byte values; the histogram
        // is emptied on the way, by value for long rows, by byte for short.
        double sum = 0;
        if (count >= counts_.size()) {
            for (uint32_t& c : counts_) sum += CountTimesLog2(std::exchange(c, 0));
        } else {
            for (uint32_t i = 0; i < count; ++i)
                sum += CountTimesLog2(std::exchange(counts_[row[i]], 0));
        }
        return CountTimesLog2(count) - sum;
    }

  private:
    std::array<uint32_t, 256> counts_{};
};

// How many different pairs of neighbouring bytes the row has: deflate finds
// more and longer matches in a row made of few.
class BigramScorer : public RowScorer {
  public:
    double Cost(uint8_t, const uint8_t* row, uint32_t count) override {
        uint32_t distinct = 0;
        for (uint32_t i = 1; i < count; ++i) {
            const uint32_t pair = uint32_t(row[i - 1]) << 8 | row[i];
            uint64_t& word = seen_[pair / 64];
            const uint64_t bit = uint64_t(1) << (pair % 64);
            distinct += (word & bit) == 0;
            word |= bit;
        }
        for (uint32_t i = 1; i < count; ++i) seen_[(uint32_t(row[i - 1]) << 8 | row[i]) / 64] = 0;
        return distinct;
    }

  private:
    std::array<uint64_t, 65536 / 64> seen_{};
};

// What deflate itself makes of the candidate after rows chosen before it:
// the more of them it sees, the better it counts the matches the candidate
// would find there, and the longer each count takes.
class CompressedSizeScorer : public RowScorer {
  public:
    // A fast level: the choice needs sizes that compare, not the smallest.
    static constexpr int kLevel = 2;
    // Rows before the candidate beyond one are let go past this many bytes.
    static constexpr size_t kMostBytesBefore = 16 * 1024;

    CompressedSizeScorer(uint32_t maxRowBytes, size_t rowsBefore)
        : compressor_(libdeflate_alloc_compressor(kLevel)), rowsBefore_(rowsBefore) {
        if (!compressor_) throw std::bad_alloc();
        const size_t rowBytes = size_t(maxRowBytes) + 1;
        const size_t before = std::max(rowBytes, std::min(rowsBefore * rowBytes, kMostBytesBefore));
        input_.resize(before + rowBytes);
        output_.resize(libdeflate_deflate_compress_bound(compressor_.get(), input_.size()));
    }

    double Cost(uint8_t filterType, const uint8_t* row, uint32_t count) override {
        input_[bytesBefore_] = filterType;
        std::memcpy(input_.data() + bytesBefore_ + 1, row, count);
        return double(libdeflate_deflate_compress(compressor_.get(), input_.data(),
                                                  bytesBefore_ + 1 + count, output_.data(),
                                                  output_.size()));
    }

    void Chosen(uint8_t filterType, const uint8_t* row, uint32_t count) override {
        input_[bytesBefore_] = filterType;
        std::memcpy(input_.data() + bytesBefore_ + 1, row, count);
        bytesBefore_ += size_t(count) + 1;
        rowBytesBefore_.push_back(size_t(count) + 1);
        while (rowBytesBefore_.size() > rowsBefore_ ||
               (rowBytesBefore_.size() > 1 && bytesBefore_ > kMostBytesBefore)) {
            const size_t oldest = rowBytesBefore_.front();
            rowBytesBefore_.pop_front();
            bytesBefore_ -= oldest;
            std::memmove(input_.data(), input_.data() + oldest, bytesBefore_);
        }
    }

  private:
    struct FreeCompressor {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };

    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor_;
    size_t rowsBefore_;
    // The rows chosen before with their filter types, then the candidate.
    std::vector<uint8_t> input_;
    std::vector<uint8_t> output_;
    std::deque<size_t> rowBytesBefore_;
    size_t bytesBefore_ = 0;
};

std::unique_ptr<RowScorer> ScorerFor(FilterStrategy strategy, uint32_t maxRowBytes) {
    switch (strategy) {
        case FilterStrategy::MinSum: return std::make_unique<AbsoluteSumScorer>();
        case FilterStrategy::Entropy: return std::make_unique<EntropyScorer>();
        case FilterStrategy::Bigrams: return std::make_unique<BigramScorer>();
        case FilterStrategy::Brute: return std::make_unique<CompressedSizeScorer>(maxRowBytes, 1);
        case FilterStrategy::BruteAfterRows:
            return std::make_unique<CompressedSizeScorer>(maxRowBytes, 8);
        default: return nullptr;
    }
}

// Chooses the filter whose candidate the scorer finds cheapest, the lower
// type on a tie.
class LowestCostChooser : public FilterChooser {
  public:
    explicit LowestCostChooser(std::unique_ptr<RowScorer> scorer) : scorer_(std::move(scorer)) {}

    FilterSet Candidates() const override {
        return kFilterNone | kFilterSub | kFilterUp | kFilterAverage | kFilterPaeth;
    }

    uint8_t Choose(RowCandidates& row) override {
        uint8_t best = FilterNone;
        double bestCost = std::numeric_limits<double>::infinity();
        for (uint8_t t = FilterNone; t <= FilterPaeth; ++t) {
            const double cost = scorer_->Cost(t, row.Filtered(t), row.Count());
            if (cost < bestCost) {
                best = t;
                bestCost = cost;
            }
        }
        scorer_->Chosen(best, row.Filtered(best), row.Count());
        return best;
    }

  private:
    std::unique_ptr<RowScorer> scorer_;
};

std::unique_ptr<FilterChooser> ChooserFor(FilterStrategy strategy, uint32_t maxRowBytes) {
    if (std::unique_ptr<RowScorer> scorer = ScorerFor(strategy, maxRowBytes))
        return std::make_unique<LowestCostChooser>(std::move(scorer));
    // The fixed strategies are listed in the order of the filter types.
    return std::make_unique<FilterSetChooser>(FilterSet(1u << unsigned(strategy)));
}

bool HoldsEveryRow(const RawPicture& picture) {
    return picture.Rows.size() >= picture.RowBytes() * picture.Format.Height;
}

}  // namespace

bool FilterPicture(const RawPicture& picture, uint8_t interlaceMethod, FilterStrategy strategy,
                   FilteredRowSink& sink) {
    if (!HoldsEveryRow(picture)) return false;
    try {
        const auto maxRowBytes = uint32_t(picture.RowBytes());
        const std::unique_ptr<FilterChooser> chooser = ChooserFor(strategy, maxRowBytes);
        RowEncoder encoder(*chooser, picture.Format.Pixels().FilterDistance(), sink);
        if (!encoder.Reserve(maxRowBytes)) return false;
        EncodePictureRows(picture, interlaceMethod, encoder);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::vector<uint8_t> FilterPicture(const RawPicture& picture, uint8_t interlaceMethod,
                                   FilterStrategy strategy) {
    if (!HoldsEveryRow(picture)) return {};
    try {
        KeptRows rows(size_t(FilteredBytes(picture.Format, interlaceMethod)));
        if (!FilterPicture(picture, interlaceMethod, strategy, rows)) return {};
        return std::move(rows.Bytes);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace tavlo
