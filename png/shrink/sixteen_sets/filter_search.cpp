#include "png/shrink/sixteen_sets/filter_search.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>

#include "platform/memory_stream.h"
#include "platform/parallel.h"
#include "png/chunk_stream.h"
#include "png/idat_chunk.h"
#include "png/shrink/sixteen_sets/automatic_levels.h"
#include "png/shrink/sixteen_sets/chunk_policy.h"
#include "png/shrink/sixteen_sets/search_choices.h"
#include "png/shrink/sixteen_sets/search_race.h"
#include "png/shrink/sixteen_sets/search_rows.h"
#include "png/shrink/sixteen_sets/search_trial.h"
#include "png/shrink/sixteen_sets/search_workers.h"

namespace tavlo {

namespace {

// Gathered rows are kept for all trials up to this size: gathering again
// costs every trial as much as a fifth of its deflating on flat pictures,
// while the automatic mode must stay within the held picture plus 64 MiB.
constexpr uint64_t kMaxKeptRowBytes = uint64_t(40) << 20;

// The list index of the image data chunk; -1 when there is none, or more
// than one (each would encode the picture again), which the plain loop covers.
int SoleImageDataIndex(const PngImage& image) {
    int found = -1;
    for (size_t i = 0; i < image.Chunks.size(); ++i) {
        if (ChunkKindOf(image.Chunks[i]->Name) != IdatKind) continue;
        if (found >= 0) return -1;
        found = int(i);
    }
    return found;
}

// The trials set the image's encoder settings for their saves; the caller
// gets them back as they were.
class SettingsKeeper {
  public:
    explicit SettingsKeeper(PngImage& image)
        : image_(image),
          filters_(image.Filters),
          level_(image.CompressionLevel),
          interlace_(image.InterlaceMethod) {}
    ~SettingsKeeper() {
        image_.Filters = filters_;
        image_.CompressionLevel = level_;
        image_.InterlaceMethod = interlace_;
    }
    SettingsKeeper(const SettingsKeeper&) = delete;
    SettingsKeeper& operator=(const SettingsKeeper&) = delete;

  private:
    PngImage& image_;
    FilterSet filters_;
    uint8_t level_;
    uint8_t interlace_;
};

// Measures every distinct trial once, on all cores, and reports progress in
// index order meanwhile; nothing when memory or zlib failed on the way.
std::optional<int> RaceTrials(const SearchRows& rows, const TrialChoices& choices,
                              const TrialFile& file, const SearchProgress& progress,
                              int& reported) {
    std::array<int, kTrialCount> representatives{};
    std::array<int, kTrialCount> distinct{};
    int distinctCount = 0;
    for (int trial = 0; trial < kTrialCount; ++trial) {
        representatives[size_t(trial)] = choices.Representative(trial);
        if (representatives[size_t(trial)] == trial) distinct[size_t(distinctCount++)] = trial;
    }
    std::stable_sort(distinct.begin(), distinct.begin() + distinctCount,
                     [&](int a, int b) { return choices.ScoreTotal(a) > choices.ScoreTotal(b); });
    TrialRace race(representatives);
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int k = next++; k < distinctCount && !race.Failed(); k = next++) {
            const int trial = distinct[size_t(k)];
            const TrialSize result = MeasureTrial(rows, choices, trial, file, [&](uint64_t size) {
                return race.CanStillWin(trial, size);
            });
            if (result.Outcome == TrialOutcome::Complete) race.Complete(trial, result.Size);
            if (result.Outcome == TrialOutcome::Abandoned) race.Abandon(trial);
            if (result.Outcome == TrialOutcome::Failed) race.Fail();
        }
    };
    ParallelJobs workers;
    workers.Start(size_t(std::min(SearchWorkerCount(), distinctCount)), [&](size_t) {
        try {
            work();
        } catch (...) {
            race.Fail();  // the report below waits for the trial that ended here
            throw;
        }
    });
    try {
        reported = race.ReportInOrder(progress);
    } catch (...) {
        race.Fail();  // a report that throws stops the search: the trials still running end too
        throw;
    }
    workers.Join();
    if (race.Failed()) return std::nullopt;
    return race.Winner();
}

// The search without sixteen encodings: the rows are scored once for all
// trials, trials that choose alike are measured once, only sizes are
// counted, and a trial stops as soon as it cannot win.
std::optional<int> FastFilterSearch(PngImage& image, const SearchProgress& progress,
                                    int& reported) {
    const int idatIndex = SoleImageDataIndex(image);
    if (idatIndex < 0) return std::nullopt;
    const std::optional<TrialFile> file =
        MeasureTrialFile(image, size_t(idatIndex), kAutomaticTrialLevel);
    if (!file) return std::nullopt;
    auto& imageData = static_cast<IdatChunk&>(*image.Chunks[size_t(idatIndex)]);
    std::optional<SearchRows> rows = SearchRows::SetUpEncoding(imageData);
    if (!rows) return std::nullopt;
    rows->KeepRows(kMaxKeptRowBytes, SearchWorkerCount());
    const std::optional<TrialChoices> choices = TrialChoices::Score(*rows, SearchWorkerCount());
    if (!choices) return std::nullopt;
    return RaceTrials(*rows, *choices, *file, progress, reported);
}

}  // namespace

void StripChunks(PngImage& image) {
    bool exifSeen = false;
    std::erase_if(image.Chunks, [&exifSeen](const auto& chunk) {
        const bool exifSeenBefore = exifSeen;
        exifSeen |= chunk->Name == "eXIf";
        return !StripChunk(*chunk, exifSeenBefore);
    });
}

FilterSet TrialFilters(int index) {
    FilterSet filters = 0;
    if (index & 1) filters |= kFilterUp;
    if (index & 2) filters |= kFilterSub;
    if (index & 4) filters |= kFilterAverage;
    if (index & 8) filters |= kFilterPaeth;
    return filters;
}

void TrialFilterSet(int index, PngImage& image) {
    image.Filters = TrialFilters(index);
}

int PlainFilterSearch(PngImage& image, const SearchProgress& progress) {
    uint32_t bestSize = 0x7FFFFFFF;
    int bestIndex = 0;
    const SettingsKeeper keeper(image);
    image.CompressionLevel = kAutomaticTrialLevel;
    image.InterlaceMethod = 0;
    for (int index = 0; index < kTrialCount; ++index) {
        TrialFilterSet(index, image);
        CountingStream stream;
        image.SaveToStream(stream);
        const auto size = uint32_t(std::min<uint64_t>(stream.Size(), 0xFFFFFFFF));
        if (size < bestSize) {
            bestSize = size;
            bestIndex = index;
        }
        if (progress) progress(index);
    }
    return bestIndex;
}

int FilterSearch(PngImage& image, const SearchProgress& progress) {
    int reported = 0;
    std::optional<int> best;
    try {
        best = FastFilterSearch(image, progress, reported);
    } catch (const std::bad_alloc&) {
    }
    if (best) return *best;
    // Whatever the fast way could not do, sixteen encodings can; indexes
    // already reported are not reported twice.
    return PlainFilterSearch(image, [&](int index) {
        if (progress && index >= reported) progress(index);
    });
}

}  // namespace tavlo
