#include "png/shrink/shrink_png.h"

#include <algorithm>
#include <numeric>

#include "platform/memory_stream.h"
#include "platform/parallel.h"
#include "png/shrink/clear_colour.h"
#include "png/shrink/kept_chunks.h"
#include "png/shrink/plan.h"
#include "png/shrink/reductions.h"
#include "png/shrink/trials.h"

namespace tavlo {

namespace {

constexpr uint32_t kLargestChunk = 0x7FFFFFFF;

std::vector<uint8_t> AssembleFile(const RawFormat& format, uint8_t interlaceMethod,
                                  const std::vector<KeptChunk>& chunks,
                                  const std::vector<uint8_t>& zlibStream) {
    MemoryStream stream;
    WritePictureHeader(format, interlaceMethod, stream);
    WriteKeptChunks(chunks, ChunkPlace::BeforePalette, stream);
    WritePaletteChunks(format, stream);
    WriteKeptChunks(chunks, ChunkPlace::BeforeImageData, stream);
    // As few "IDAT" chunks as lengths allow: each costs 12 bytes.
    for (size_t at = 0; at < zlibStream.size(); at += kLargestChunk) {
        const size_t count = std::min<size_t>(kLargestChunk, zlibStream.size() - at);
        WriteChunk(stream, "IDAT", zlibStream.data() + at, uint32_t(count));
    }
    WriteKeptChunks(chunks, ChunkPlace::AfterImageData, stream);
    WriteChunk(stream, "IEND", nullptr, 0);
    return stream.Bytes();
}

// What the file of each format holds besides its image data: signature,
// header, palette and transparency, the kept chunks and the end, each chunk
// with its 12 bytes of framing. A small picture's palette can outweigh what
// it saves in image data, so formats are ranked by their whole files.
class Frames {
  public:
    Frames(const std::vector<RawPicture>& formats, uint8_t interlaceMethod,
           const std::vector<KeptChunk>& chunks, const RawFormat& original)
        : first_(formats.data()) {
        for (const RawPicture& format : formats) {
            sizes_.push_back(AssembleFile(format.Format, interlaceMethod,
                                          ChunksForFormat(chunks, original, format.Format), {})
                                 .size());
        }
    }
    // The whole file's size for image data of trialSize bytes in their chunks.
    uint64_t FileSize(const RawPicture& format, uint64_t trialSize) const {
        if (trialSize == UINT64_MAX) return UINT64_MAX;
        return sizes_[size_t(&format - first_)] + trialSize;
    }

  private:
    const RawPicture* first_;
    std::vector<uint64_t> sizes_;
};

// The formats ranked by a quick trial of each with and without prediction.
std::vector<const RawPicture*> QuickRanking(const std::vector<RawPicture>& formats,
                                            const Frames& frames, uint8_t interlaceMethod,
                                            unsigned threads) {
    std::vector<uint64_t> sizes(formats.size(), UINT64_MAX);
    ForEachInParallel(formats.size(), threads, [&](size_t i) {
        for (FilterStrategy quick : {FilterStrategy::None, FilterStrategy::MinSum}) {
            const uint64_t trial = TrialSize(FilterPicture(formats[i], interlaceMethod, quick), 1);
            sizes[i] = std::min(sizes[i], frames.FileSize(formats[i], trial));
        }
    });
    std::vector<size_t> order(formats.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sizes[a] < sizes[b]; });
    std::vector<const RawPicture*> ranking;
    for (size_t i : order) ranking.push_back(&formats[i]);
    return ranking;
}

// What the searches of several efforts share: the formats, their frames and
// their quick ranking, made once. A small picture costs little: its quick
// search takes the format of the quick trial, not the one of fewest bits per
// pixel (often a palette that costs more than it saves), and the searches
// above it take every format, which a quick trial ranks poorly.
class Search {
  public:
    Search(const std::vector<RawPicture>& formats, const Frames& frames, uint8_t interlaceMethod,
           unsigned threads, bool small)
        : formats_(formats),
          frames_(frames),
          interlaceMethod_(interlaceMethod),
          threads_(threads),
          small_(small) {}

    // One effort's filterings for the final deflaters, the most promising
    // first.
    std::vector<Filtering> FinalistsOf(int effort) {
        const EffortPlan plan = EffortPlanFor(effort);
        std::vector<Filtering> finalists;
        for (const RawPicture* picture : Contenders(effort, plan.Formats)) {
            const std::vector<FilterStrategy> strategies = StrategiesFor(picture->Format, effort);
            if (strategies.size() == 1) {
                finalists.push_back(
                    {picture, interlaceMethod_, strategies.front(),
                     FilterPicture(*picture, interlaceMethod_, strategies.front())});
                continue;
            }
            for (Filtering& f : BestFilterings(*picture, interlaceMethod_, strategies,
                                               plan.TrialLevel, plan.Finalists, threads_)) {
                finalists.push_back(std::move(f));
            }
        }
        std::stable_sort(finalists.begin(), finalists.end(),
                         [&](const Filtering& a, const Filtering& b) {
                             return frames_.FileSize(*a.Picture, a.TrialSize) <
                                    frames_.FileSize(*b.Picture, b.TrialSize);
                         });
        if (finalists.size() > plan.Finalists) finalists.resize(plan.Finalists);
        return finalists;
    }

  private:
    // The formats worth a full filter search; the quick effort takes the
    // one of fewest bits per pixel without a trial.
    std::vector<const RawPicture*> Contenders(int effort, size_t keep) {
        if (small_ && effort >= 2) keep = formats_.size();
        if ((effort <= 1 && !small_) || formats_.size() <= keep) {
            std::vector<const RawPicture*> contenders;
            for (size_t i = 0; i < std::min(keep, formats_.size()); ++i)
                contenders.push_back(&formats_[i]);
            return contenders;
        }
        if (ranking_.empty())
            ranking_ = QuickRanking(formats_, frames_, interlaceMethod_, threads_);
        return {ranking_.begin(), ranking_.begin() + ptrdiff_t(keep)};
    }

    const std::vector<RawPicture>& formats_;
    const Frames& frames_;
    uint8_t interlaceMethod_;
    unsigned threads_;
    bool small_;
    std::vector<const RawPicture*> ranking_;
};

// A filtering that goes on to the final deflaters, with the efforts that
// chose it.
struct Candidate {
    Filtering Chosen;
    EffortSet Efforts;
    bool Zopfli = false;  // whether Zopfli squeezes it too, when asked
    bool Quick = false;   // whether Zopfli's quick run on an icon does, unasked
};

// The filterings of an exhaustive search, the most promising first, that
// every deflater compresses (the rest get those of effort 3), and that
// Zopfli squeezes: past the first few, they rarely win, and Zopfli takes
// far longer than the rest of the search.
constexpr size_t kEveryDeflaterCount = 8;
constexpr size_t kZopfliCount = 3;

// Adds one effort's finalists to the candidates: a filtering that an earlier
// effort chose too (the same format and the same bytes) is compressed once,
// with the deflaters of both. Zopfli squeezes each effort's first, and those
// small enough (of the exhaustive search, its first few); its quick run on
// an icon, each effort's first alone.
void AddFinalists(std::vector<Candidate>& candidates, std::vector<Filtering> finalists,
                  int effort) {
    const bool exhaustive = effort == kExhaustiveEffort;
    for (size_t i = 0; i < finalists.size(); ++i) {
        Filtering& f = finalists[i];
        if (f.Data.empty()) continue;
        const int deflaters = exhaustive && i >= kEveryDeflaterCount ? 3 : effort;
        const bool zopfli =
            i == 0 || (exhaustive ? i < kZopfliCount : IsSmallForZopfli(f.Data.size()));
        auto same = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
            return c.Chosen.Picture == f.Picture && c.Chosen.Data == f.Data;
        });
        if (same == candidates.end()) {
            candidates.push_back({std::move(f), {}, false, false});
            same = candidates.end() - 1;
        }
        same->Efforts.set(size_t(deflaters));
        same->Zopfli |= zopfli;
        same->Quick |= i == 0;
    }
}

// The formats of the picture, fewest bits per pixel first; when the colour of
// its clear pixels is free, those of each choice of it, which the search then
// ranks by their whole files like any other formats. A kept chunk written for
// this very format (a background that names a palette entry, a chunk unknown
// to us that may depend on the pixels) keeps every colour as it is.
std::vector<RawPicture> FormatsToSearch(const RawPicture& picture, const FormatFreedom& freedom,
                                        const ShrinkOptions& options) {
    const bool free = options.FreeClearColour && freedom.ChangeFormat;
    const std::vector<RawPicture> choices =
        free ? ClearColourChoices(picture) : std::vector<RawPicture>{};
    if (choices.empty()) return LosslessFormats(picture, freedom);
    std::vector<RawPicture> formats;
    for (const RawPicture& choice : choices) {
        for (RawPicture& format : LosslessFormats(choice, freedom))
            formats.push_back(std::move(format));
    }
    std::stable_sort(formats.begin(), formats.end(), [](const RawPicture& a, const RawPicture& b) {
        return BitsPerPixel(a.Format) < BitsPerPixel(b.Format);
    });
    return formats;
}

std::vector<uint8_t> Shrink(const RawPicture& picture, const std::vector<KeptChunk>& chunks,
                            const ShrinkOptions& options) {
    const uint8_t interlaceMethod = options.KeepInterlace ? picture.Format.InterlaceMethod : 0;
    const std::vector<RawPicture> formats = FormatsToSearch(picture, FreedomWith(chunks), options);
    const Frames frames(formats, interlaceMethod, chunks, picture.Format);
    // A picture is as small as its smallest format: RGBA that fits a
    // palette costs the search the palette's bytes, mostly.
    const uint64_t smallestRows = formats.front().Rows.size();
    Search search(formats, frames, interlaceMethod, options.Threads, IsSmallPicture(smallestRows));
    // Each effort's search includes those of the efforts below it, so that
    // no effort writes a larger file than a lower one would.
    const int searchEffort = SearchEffort(options.Effort, smallestRows);
    std::vector<Candidate> candidates;
    for (int effort = 1; effort <= searchEffort; ++effort)
        AddFinalists(candidates, search.FinalistsOf(effort), effort);
    std::vector<uint8_t> smallest;
    for (const Candidate& c : candidates) {
        const ZopfliUse zopfli = options.Zopfli && c.Zopfli ? ZopfliUse::Asked
                                 : c.Quick                  ? ZopfliUse::Quick
                                                            : ZopfliUse::None;
        const std::vector<uint8_t> compressed =
            FinalCompression(c.Chosen.Data, c.Efforts, zopfli, options.Threads);
        if (compressed.empty()) continue;
        const RawFormat& format = c.Chosen.Picture->Format;
        std::vector<uint8_t> file = AssembleFile(
            format, interlaceMethod, ChunksForFormat(chunks, picture.Format, format), compressed);
        if (smallest.empty() || file.size() < smallest.size()) smallest = std::move(file);
    }
    return smallest;
}

}  // namespace

ShrunkFile ShrinkPngFile(const std::vector<uint8_t>& file, const ShrinkOptions& options,
                         const Limits& limits) {
    MemoryReadStream stream(file);
    ShrunkFile shrunk;
    std::vector<FileChunk> chunks;
    const std::optional<RawPicture> picture = ReadRawPicture(stream, shrunk.Error, limits, &chunks);
    if (picture) shrunk.Bytes = Shrink(*picture, KeptChunks(chunks, options.Strip), options);
    shrunk.OutOfMemory = picture && shrunk.Bytes.empty();
    return shrunk;
}

std::vector<uint8_t> ShrinkPicture(const RawPicture& picture, const ShrinkOptions& options) {
    return Shrink(picture, {}, options);
}

}  // namespace tavlo
