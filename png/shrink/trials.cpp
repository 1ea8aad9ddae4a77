#include "png/shrink/trials.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include "platform/parallel.h"
#include "png/codec/idat_writer.h"
#include "png/codec/libdeflate_deflater.h"
#include "png/codec/zopfli_deflater.h"

namespace tavlo {

namespace {

constexpr uint32_t kLargestChunk = 0x7FFFFFFF;

// Keeps the compressed bytes in memory, and lets them go as soon as they
// grow past a limit: a stream larger than one already made cannot win, and
// on a huge picture it can take tens of megabytes.
class KeptBytes : public CompressedSink {
  public:
    explicit KeptBytes(const std::atomic<size_t>& limit) : limit_(limit) {}
    void Take(const uint8_t* bytes, size_t count) override {
        if (Over) return;
        if (Bytes.size() + count > limit_.load()) {
            Over = true;
            std::vector<uint8_t>().swap(Bytes);
            return;
        }
        Bytes.insert(Bytes.end(), bytes, bytes + count);
    }
    std::vector<uint8_t> Bytes;
    bool Over = false;

  private:
    const std::atomic<size_t>& limit_;
};

// Pictures small enough that trying every filter of every row against
// deflate itself costs less than a blink.
constexpr size_t kBruteForceBytes = 64 * 1024;

bool PredictionRarelyPays(const RawFormat& f) {
    return f.ColourType == 3 || f.BitDepth < 8;
}

using MakeDeflater = std::function<std::unique_ptr<Deflater>(CompressedSink&)>;

// The zlib stream of the data; nothing when the deflater could not work or
// its stream grew past the limit.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, const MakeDeflater& make,
                              const std::atomic<size_t>& limit) {
    KeptBytes kept(limit);
    std::unique_ptr<Deflater> deflater = make(kept);
    deflater->FeedWhole(data.data(), data.size());
    if (!deflater->Started() || kept.Over) return {};
    return std::move(kept.Bytes);
}

// One final deflater: libdeflate at a level, or zlib at a level with a
// strategy (memory level 9).
struct FinalDeflater {
    bool Zlib = false;
    int Level = 0;
    int Strategy = Z_DEFAULT_STRATEGY;
    auto operator<=>(const FinalDeflater&) const = default;

    // Huffman codes alone and runs of one byte are no matchers.
    bool Matches() const {
        return !Zlib || Strategy == Z_DEFAULT_STRATEGY || Strategy == Z_FILTERED;
    }
    std::unique_ptr<Deflater> Make(CompressedSink& sink) const {
        if (!Zlib) return std::make_unique<LibdeflateDeflater>(sink, Level);
        return std::make_unique<ZlibDeflater>(sink, ZlibSettings{Level, 9, Strategy});
    }
};

// libdeflate's level 12 takes several times as long as 10 on large
// pictures for a few tenths of a per cent there; on small ones it gains a
// few per cent, quickly. Effort 2 spends level 11 at every size, as
// oxipng's default does. Level 12 is mostly, not always, the smaller of the
// two (an interlaced photograph), so 11 runs wherever 12 does.
void AddStrongestLevels(int effort, size_t bytes, std::set<FinalDeflater>& deflaters) {
    constexpr size_t kMiB = 1024 * 1024;
    if (effort >= 3 || (effort == 2 && bytes <= 8 * kMiB)) {
        deflaters.insert({false, 12});
        deflaters.insert({false, 11});
    } else {
        deflaters.insert({false, effort == 2 ? 11 : bytes <= 4 * kMiB ? 10 : 9});
    }
}

// Every level of both libraries, which parse differently enough that on a
// small picture any of them may win; zlib's filtered strategy changes only
// its lazy levels, 4 and up.
void AddEveryLevel(std::set<FinalDeflater>& deflaters) {
    for (int level = 1; level <= 12; ++level) deflaters.insert({false, level});
    for (int level = 1; level <= 9; ++level) deflaters.insert({true, level, Z_DEFAULT_STRATEGY});
    for (int level = 4; level <= 9; ++level) deflaters.insert({true, level, Z_FILTERED});
}

void AddDeflatersOf(int effort, size_t bytes, std::set<FinalDeflater>& deflaters) {
    if (effort >= kExhaustiveEffort) AddEveryLevel(deflaters);
    AddStrongestLevels(effort, bytes, deflaters);
    // Noisy pictures (photographs) leave deflate few repeats worth a
    // reference: there, Huffman codes alone, or runs, beat the matchers, and
    // they cost next to nothing.
    deflaters.insert({true, 9, Z_HUFFMAN_ONLY});
    deflaters.insert({true, 9, Z_RLE});
    if (effort >= 3) {
        deflaters.insert({true, 9, Z_FILTERED});
        deflaters.insert({true, 9, Z_DEFAULT_STRATEGY});
    }
}

struct Smallest {
    bool Matched = false;        // a matcher wrote it
    std::vector<uint8_t> Bytes;  // empty when no deflater could work
};

// Only the smallest stream so far is kept, and a stream that grows past it
// is let go; a huge picture's deflaters run one at a time, so that the
// first, libdeflate's, sets that limit for the rest. Of streams of one
// size, the first deflater's wins, whichever thread finishes first.
template <typename Deflaters>
Smallest SmallestOf(const std::vector<uint8_t>& data, const Deflaters& deflaters,
                    unsigned threads) {
    std::mutex guard;
    Smallest smallest;
    size_t smallestIndex = 0;
    std::atomic<size_t> limit{SIZE_MAX};
    ForEachInParallel(deflaters.size(), TrialThreads(threads, data.size()), [&](size_t i) {
        std::vector<uint8_t> result = Compress(
            data, [&](CompressedSink& sink) { return deflaters[i].Make(sink); }, limit);
        if (result.empty()) return;
        const std::lock_guard<std::mutex> lock(guard);
        const bool better = smallest.Bytes.empty() || result.size() < smallest.Bytes.size() ||
                            (result.size() == smallest.Bytes.size() && i < smallestIndex);
        if (!better) return;
        smallest = {deflaters[i].Matches(), std::move(result)};
        smallestIndex = i;
        limit.store(smallest.Bytes.size());
    });
    return smallest;
}

// Zopfli's time grows with its rounds and the bytes it squeezes; beyond the
// first few rounds on large pictures, it gains little.
int ZopfliIterations(int effort, size_t bytes) {
    const size_t roundsOfAMiB = size_t(effort) * 2 * 1024 * 1024;
    return int(std::clamp<size_t>(roundsOfAMiB / std::max<size_t>(bytes, 1), 1, 15));
}

// Filtered data of an icon, which Zopfli's usual rounds on one block squeeze
// in a few hundredths of a second at most, for a few per cent below
// libdeflate's strongest level: the efforts from 2 on spend them there, asked
// for Zopfli or not.
// Zopfli's search for block splits alone takes about a tenth of a second,
// whatever the size, and on an icon one block is mostly the smaller anyway.
constexpr size_t kTinyForZopfli = 16 * 1024;
constexpr int kQuickZopfliIterations = 15;

// On an icon's data each round on one block costs so little that a user who
// asked for Zopfli gets more of them, each a byte or two, for a few
// hundredths of a second.
int TinyZopfliIterations(size_t bytes) {
    return int(std::clamp<size_t>(96 * 1024 / std::max<size_t>(bytes, 1), 15, 60));
}

// One run of Zopfli.
struct ZopfliRun {
    int Iterations = 1;
    ZopfliBlocks Blocks = ZopfliBlocks::Split;
    bool Matches() const { return true; }
    std::unique_ptr<Deflater> Make(CompressedSink& sink) const {
        return std::make_unique<ZopfliDeflater>(sink, Iterations, Blocks);
    }
};

// Zopfli's own search for where blocks end costs more than all its rounds
// on data this small, and ours comes within a few bytes of it; above it,
// ours misses more.
constexpr size_t kQuickBlocksBytes = 8 * 1024;

// The runs of Zopfli for the highest effort of a filtering's set.
std::vector<ZopfliRun> ZopfliRunsFor(int effort, size_t bytes, ZopfliUse use) {
    const bool tiny = bytes <= kTinyForZopfli;
    std::vector<ZopfliRun> runs;
    if (use != ZopfliUse::None && effort >= 2 && tiny)
        runs.push_back({kQuickZopfliIterations, ZopfliBlocks::One});
    if (use != ZopfliUse::Asked) return runs;
    if (bytes <= kQuickBlocksBytes)
        runs.push_back({TinyZopfliIterations(bytes), ZopfliBlocks::QuickSplit});
    else
        runs.push_back({ZopfliIterations(effort, bytes), ZopfliBlocks::Split});
    if (tiny) runs.push_back({TinyZopfliIterations(bytes), ZopfliBlocks::One});
    return runs;
}

}  // namespace

// Data that Zopfli squeezes in well under a second, whatever won so far.
bool IsSmallForZopfli(size_t bytes) {
    return bytes <= 256 * 1024;
}

std::vector<FilterStrategy> StrategiesFor(const RawFormat& format, int effort) {
    using S = FilterStrategy;
    const bool lowDepth = PredictionRarelyPays(format);
    if (effort <= 1) return lowDepth ? std::vector{S::None, S::MinSum} : std::vector{S::MinSum};
    std::vector<S> strategies =
        lowDepth ? std::vector{S::None, S::MinSum, S::Entropy, S::Bigrams}
                 : std::vector{S::None, S::Sub, S::Up, S::Paeth, S::MinSum, S::Entropy, S::Bigrams};
    const uint64_t bytes = (uint64_t(format.Width) * BitsPerPixel(format) / 8 + 1) * format.Height;
    if (effort >= kExhaustiveEffort) strategies.push_back(S::BruteAfterRows);
    if (effort >= 3) {
        for (S more : {S::Sub, S::Up, S::Average, S::Paeth, S::Brute}) strategies.push_back(more);
    } else if (bytes <= kBruteForceBytes) {
        strategies.push_back(S::Brute);
    }
    std::sort(strategies.begin(), strategies.end());
    strategies.erase(std::unique(strategies.begin(), strategies.end()), strategies.end());
    return strategies;
}

uint64_t TrialSize(const std::vector<uint8_t>& data, int level, uint64_t budget) {
    // Filtering gives nothing when memory ran out.
    if (data.empty()) return UINT64_MAX;
    // The chunk's length, name and CRC come on top of the compressed bytes.
    constexpr uint64_t kChunkFrame = 12;
    IdatWriter counter(nullptr, kLargestChunk);
    LibdeflateDeflater deflater(counter, level, budget - std::min(budget, kChunkFrame));
    deflater.FeedWhole(data.data(), data.size());
    return deflater.OverBudget() || !deflater.Started() ? UINT64_MAX : counter.Size();
}

Filtering FilteringOf(FilterStrategy strategy, const std::vector<uint8_t>& data) {
    // Eight bytes a step, each mixed in by steps that lose nothing, so that
    // bytes that differ in one place always give different digests.
    uint64_t digest = 0x9E3779B97F4A7C15u ^ data.size();
    auto mix = [&](uint64_t word) {
        digest = (digest ^ word) * 0xFF51AFD7ED558CCDu;
        digest ^= digest >> 32;
    };
    size_t at = 0;
    for (; at + 8 <= data.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, data.data() + at, 8);
        mix(word);
    }
    for (; at < data.size(); ++at) mix(data[at]);
    return {strategy, UINT64_MAX, data.size(), digest};
}

bool SameBytes(const Filtering& a, const Filtering& b) {
    if (a.Strategy == b.Strategy) return true;
    return a.DataBytes == b.DataBytes && a.Digest == b.Digest;
}

unsigned TrialThreads(unsigned threads, uint64_t bytes) {
    constexpr uint64_t kTrialsBytes = 64 * 1024 * 1024;
    return unsigned(std::clamp<uint64_t>(kTrialsBytes / std::max<uint64_t>(bytes, 1), 1,
                                         std::max(threads, 1u)));
}

std::vector<Filtering> BestFilterings(const RawPicture& picture, uint8_t interlaceMethod,
                                      const std::vector<FilterStrategy>& strategies, int level,
                                      size_t keep, unsigned threads) {
    std::vector<Filtering> tried(strategies.size());
    std::atomic<uint64_t> best{UINT64_MAX};
    // Each trial holds the picture's filtered bytes, a filter byte a row more.
    const uint64_t filtered = picture.Rows.size() + picture.Format.Height;
    ForEachInParallel(strategies.size(), TrialThreads(threads, filtered), [&](size_t i) {
        const std::vector<uint8_t> data = FilterPicture(picture, interlaceMethod, strategies[i]);
        Filtering& f = tried[i];
        f = FilteringOf(strategies[i], data);
        // Only the best one needs its exact size when one is kept; the
        // others may stop as soon as they lose.
        f.TrialSize = TrialSize(data, level, keep == 1 ? best.load() : UINT64_MAX);
        uint64_t seen = best.load();
        while (f.TrialSize < seen && !best.compare_exchange_weak(seen, f.TrialSize)) {
        }
    });
    std::erase_if(tried, [](const Filtering& f) { return f.TrialSize == UINT64_MAX; });
    std::stable_sort(tried.begin(), tried.end(), [](const Filtering& a, const Filtering& b) {
        return a.TrialSize < b.TrialSize;
    });
    if (tried.size() > keep) tried.resize(keep);
    return tried;
}

std::vector<uint8_t> FinalCompression(const std::vector<uint8_t>& data, EffortSet efforts,
                                      ZopfliUse zopfli, unsigned threads) {
    std::set<FinalDeflater> chosen;
    int highest = 1;
    for (int effort = 1; effort <= kExhaustiveEffort; ++effort) {
        if (!efforts.test(size_t(effort))) continue;
        AddDeflatersOf(effort, data.size(), chosen);
        highest = effort;
    }
    const std::vector<ZopfliRun> runs = ZopfliRunsFor(highest, data.size(), zopfli);
    Smallest smallest = SmallestOf(data, std::vector(chosen.begin(), chosen.end()), threads);
    // Zopfli is a better matcher: where matching lost to Huffman codes alone
    // or to runs, its long work would find nothing.
    if (runs.empty() || (!smallest.Matched && !IsSmallForZopfli(data.size())))
        return std::move(smallest.Bytes);
    Smallest squeezed = SmallestOf(data, runs, threads);
    if (!squeezed.Bytes.empty() &&
        (smallest.Bytes.empty() || squeezed.Bytes.size() < smallest.Bytes.size()))
        return std::move(squeezed.Bytes);
    return std::move(smallest.Bytes);
}

}  // namespace tavlo
