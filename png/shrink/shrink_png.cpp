#include "png/shrink/shrink_png.h"

#include <algorithm>
#include <numeric>

#include "platform/memory_stream.h"
#include "platform/parallel.h"
#include "png/codec/chunk_walker.h"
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
    Frames(const std::vector<LosslessFormat>& formats, uint8_t interlaceMethod,
           const std::vector<KeptChunk>& chunks, const RawFormat& original)
        : first_(formats.data()) {
        for (const LosslessFormat& format : formats) {
            sizes_.push_back(AssembleFile(format.Format(), interlaceMethod,
                                          ChunksForFormat(chunks, original, format.Format()), {})
                                 .size());
        }
    }
    // The whole file's size for image data of trialSize bytes in their chunks.
    uint64_t FileSize(const LosslessFormat& format, uint64_t trialSize) const {
        if (trialSize == UINT64_MAX) return UINT64_MAX;
        return sizes_[size_t(&format - first_)] + trialSize;
    }

  private:
    const LosslessFormat* first_;
    std::vector<uint64_t> sizes_;
};

uint64_t RowsBytes(const RawFormat& format) {
    return RawPicture{format, {}}.RowBytes() * format.Height;
}

// The formats ranked by a quick trial of each with and without prediction.
// Each trial holds its format's rows and their filtered bytes: a large
// picture's formats are ranked one at a time.
std::vector<const LosslessFormat*> QuickRanking(const std::vector<LosslessFormat>& formats,
                                                const Frames& frames, uint8_t interlaceMethod,
                                                unsigned threads) {
    uint64_t largest = 0;
    for (const LosslessFormat& format : formats)
        largest = std::max(largest, RowsBytes(format.Format()));
    std::vector<uint64_t> sizes(formats.size(), UINT64_MAX);
    ForEachInParallel(formats.size(), TrialThreads(threads, 2 * largest), [&](size_t i) {
        const HeldPicture picture = formats[i].Picture();
        for (FilterStrategy quick : {FilterStrategy::None, FilterStrategy::MinSum}) {
            const uint64_t trial = TrialSize(FilterPicture(*picture, interlaceMethod, quick), 1);
            sizes[i] = std::min(sizes[i], frames.FileSize(formats[i], trial));
        }
    });
    std::vector<size_t> order(formats.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sizes[a] < sizes[b]; });
    std::vector<const LosslessFormat*> ranking;
    for (size_t i : order) ranking.push_back(&formats[i]);
    return ranking;
}

// A filtering of one format that goes on to the final deflaters.
struct Finalist {
    const LosslessFormat* Format = nullptr;
    Filtering Chosen;
};

// What the searches of several efforts share: the formats, their frames and
// their quick ranking, made once. A small picture costs little: its quick
// search takes the format of the quick trial, not the one of fewest bits per
// pixel (often a palette that costs more than it saves), and the searches
// above it take every format, which a quick trial ranks poorly.
class Search {
  public:
    Search(const std::vector<LosslessFormat>& formats, const Frames& frames,
           uint8_t interlaceMethod, unsigned threads, bool small)
        : formats_(formats),
          frames_(frames),
          interlaceMethod_(interlaceMethod),
          threads_(threads),
          small_(small) {}

    // One effort's filterings for the final deflaters, the most promising
    // first.
    std::vector<Finalist> FinalistsOf(int effort) {
        const EffortPlan plan = EffortPlanFor(effort);
        std::vector<Finalist> finalists;
        for (const LosslessFormat* format : Contenders(effort, plan.Formats)) {
            const HeldPicture picture = format->Picture();
            const std::vector<FilterStrategy> strategies = StrategiesFor(format->Format(), effort);
            if (strategies.size() == 1) {
                finalists.push_back({format, FilteringOf(strategies.front(),
                                                         FilterPicture(*picture, interlaceMethod_,
                                                                       strategies.front()))});
                continue;
            }
            for (const Filtering& f : BestFilterings(*picture, interlaceMethod_, strategies,
                                                     plan.TrialLevel, plan.Finalists, threads_)) {
                finalists.push_back({format, f});
            }
        }
        std::stable_sort(finalists.begin(), finalists.end(),
                         [&](const Finalist& a, const Finalist& b) {
                             return frames_.FileSize(*a.Format, a.Chosen.TrialSize) <
                                    frames_.FileSize(*b.Format, b.Chosen.TrialSize);
                         });
        if (finalists.size() > plan.Finalists) finalists.resize(plan.Finalists);
        return finalists;
    }

  private:
    // The formats worth a full filter search; the quick effort takes the
    // one of fewest bits per pixel without a trial.
    std::vector<const LosslessFormat*> Contenders(int effort, size_t keep) {
        if (small_ && effort >= 2) keep = formats_.size();
        if ((effort <= 1 && !small_) || formats_.size() <= keep) {
            std::vector<const LosslessFormat*> contenders;
            for (size_t i = 0; i < std::min(keep, formats_.size()); ++i)
                contenders.push_back(&formats_[i]);
            return contenders;
        }
        if (ranking_.empty())
            ranking_ = QuickRanking(formats_, frames_, interlaceMethod_, threads_);
        return {ranking_.begin(), ranking_.begin() + ptrdiff_t(keep)};
    }

    const std::vector<LosslessFormat>& formats_;
    const Frames& frames_;
    uint8_t interlaceMethod_;
    unsigned threads_;
    bool small_;
    std::vector<const LosslessFormat*> ranking_;
};

// A filtering that goes on to the final deflaters, with the efforts that
// chose it.
struct Candidate {
    Finalist Chosen;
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
void AddFinalists(std::vector<Candidate>& candidates, const std::vector<Finalist>& finalists,
                  int effort) {
    const bool exhaustive = effort == kExhaustiveEffort;
    for (size_t i = 0; i < finalists.size(); ++i) {
        const Finalist& f = finalists[i];
        if (f.Chosen.DataBytes == 0) continue;
        const int deflaters = exhaustive && i >= kEveryDeflaterCount ? 3 : effort;
        const bool zopfli =
            i == 0 || (exhaustive ? i < kZopfliCount : IsSmallForZopfli(f.Chosen.DataBytes));
        auto same = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
            return c.Chosen.Format == f.Format && SameBytes(c.Chosen.Chosen, f.Chosen);
        });
        if (same == candidates.end()) {
            candidates.push_back({f, {}, false, false});
            same = candidates.end() - 1;
        }
        same->Efforts.set(size_t(deflaters));
        same->Zopfli |= zopfli;
        same->Quick |= i == 0;
    }
}

// The formats a search tries, and the pictures some of them are made from.
struct SearchFormats {
    std::vector<RawPicture> Choices;
    std::vector<LosslessFormat> Formats;
};

// The formats of the picture, fewest bits per pixel first; when the colour of
// its clear pixels is free, those of each choice of it, which the search then
// ranks by their whole files like any other formats. A kept chunk written for
// this very format (a background that names a palette entry, a chunk unknown
// to us that may depend on the pixels) keeps every colour as it is.
SearchFormats FormatsToSearch(const RawPicture& picture, const FormatFreedom& freedom,
                              const ShrinkOptions& options) {
    const bool free = options.FreeClearColour && freedom.ChangeFormat;
    SearchFormats search{free ? ClearColourChoices(picture) : std::vector<RawPicture>{}, {}};
    if (search.Choices.empty()) {
        search.Formats = LosslessFormats(picture, freedom);
        return search;
    }
    for (const RawPicture& choice : search.Choices) {
        for (LosslessFormat& format : LosslessFormats(choice, freedom))
            search.Formats.push_back(std::move(format));
    }
    std::stable_sort(search.Formats.begin(), search.Formats.end(),
                     [](const LosslessFormat& a, const LosslessFormat& b) {
                         return BitsPerPixel(a.Format()) < BitsPerPixel(b.Format());
                     });
    return search;
}

// The candidates of every effort up to searchEffort: each effort's search
// includes those of the efforts below it, so that no effort writes a larger
// file than a lower one would.
std::vector<Candidate> CandidatesUpTo(Search& searcher, int searchEffort) {
    std::vector<Candidate> candidates;
    for (int effort = 1; effort <= searchEffort; ++effort)
        AddFinalists(candidates, searcher.FinalistsOf(effort), effort);
    return candidates;
}

// The smallest zlib stream of a candidate's image data: its format's rows
// and their filtering are made again here, one candidate at a time, rather
// than held through the search.
std::vector<uint8_t> CompressedImageData(const Candidate& c, uint8_t interlaceMethod,
                                         const ShrinkOptions& options) {
    const HeldPicture picture = c.Chosen.Format->Picture();
    const std::vector<uint8_t> data =
        FilterPicture(*picture, interlaceMethod, c.Chosen.Chosen.Strategy);
    const ZopfliUse zopfli = options.Zopfli && c.Zopfli ? ZopfliUse::Asked
                             : c.Quick                  ? ZopfliUse::Quick
                                                        : ZopfliUse::None;
    return FinalCompression(data, c.Efforts, zopfli, options.Threads);
}

// The smallest file of a candidate.
std::vector<uint8_t> FileOf(const Candidate& c, uint8_t interlaceMethod,
                            const std::vector<KeptChunk>& chunks, const RawFormat& original,
                            const ShrinkOptions& options) {
    const std::vector<uint8_t> compressed = CompressedImageData(c, interlaceMethod, options);
    if (compressed.empty()) return {};
    const RawFormat& format = c.Chosen.Format->Format();
    return AssembleFile(format, interlaceMethod, ChunksForFormat(chunks, original, format),
                        compressed);
}

std::vector<uint8_t> Shrink(const RawPicture& picture, const std::vector<KeptChunk>& chunks,
                            const ShrinkOptions& options) {
    const uint8_t interlaceMethod = options.KeepInterlace ? picture.Format.InterlaceMethod : 0;
    const SearchFormats search = FormatsToSearch(picture, FreedomWith(chunks), options);
    const std::vector<LosslessFormat>& formats = search.Formats;
    const Frames frames(formats, interlaceMethod, chunks, picture.Format);
    // A picture is as small as its smallest format: RGBA that fits a
    // palette costs the search the palette's bytes, mostly.
    const uint64_t smallestRows = RowsBytes(formats.front().Format());
    Search searcher(formats, frames, interlaceMethod, options.Threads,
                    IsSmallPicture(smallestRows));
    const int searchEffort = SearchEffort(options.Effort, smallestRows);
    std::vector<uint8_t> smallest;
    for (const Candidate& c : CandidatesUpTo(searcher, searchEffort)) {
        std::vector<uint8_t> file = FileOf(c, interlaceMethod, chunks, picture.Format, options);
        if (file.empty()) continue;
        if (smallest.empty() || file.size() < smallest.size()) smallest = std::move(file);
    }
    return smallest;
}

// The file's own image data, whole: the strict read has shown that it
// inflates to the picture. Nothing when the file cannot be walked again.
std::vector<uint8_t> StoredImageData(const std::vector<uint8_t>& file, const Limits& limits) {
    MemoryReadStream stream(file);
    ChunkWalker walker(stream, Leniency::Strict, limits);
    std::vector<uint8_t> stored;
    if (walker.ReadSignature() != NoError) return {};
    while (walker.NextChunk() == NoError && !walker.Is("IEND")) {
        if (!walker.Is("IDAT")) {
            if (walker.SkipChunk() != NoError) return {};
            continue;
        }
        const size_t at = stored.size();
        stored.resize(at + walker.DataLeft());
        if (walker.ReadData(stored.data() + at) != NoError) return {};
    }
    return stored;
}

// A file compressed well elsewhere may need no new image data at all: its
// own, written again with the chunks kept, can be smaller than anything our
// deflaters make, and a file should never come out larger than stripping it
// alone would make it. Only where the interlacing stays as the file has it.
void KeepStoredImageDataIfSmaller(const std::vector<uint8_t>& file, const RawPicture& picture,
                                  const std::vector<KeptChunk>& chunks,
                                  const ShrinkOptions& options, const Limits& limits,
                                  std::vector<uint8_t>& smallest) {
    const RawFormat& format = picture.Format;
    if (smallest.empty() || (format.InterlaceMethod != 0 && !options.KeepInterlace)) return;
    const std::vector<uint8_t> stored = StoredImageData(file, limits);
    if (stored.empty()) return;
    std::vector<uint8_t> rewritten = AssembleFile(format, format.InterlaceMethod,
                                                  ChunksForFormat(chunks, format, format), stored);
    if (rewritten.size() < smallest.size()) smallest = std::move(rewritten);
}

}  // namespace

ReadPng ReadPngFile(const std::vector<uint8_t>& file, const Limits& limits) {
    MemoryReadStream stream(file);
    ReadPng read;
    read.Picture = ReadRawPicture(stream, read.Error, limits, &read.Chunks);
    return read;
}

std::vector<uint8_t> ShrinkReadPng(const std::vector<uint8_t>& file, const ReadPng& read,
                                   const ShrinkOptions& options, const Limits& limits) {
    const std::vector<KeptChunk> kept = KeptChunks(read.Chunks, options.Strip);
    std::vector<uint8_t> smallest = Shrink(*read.Picture, kept, options);
    KeepStoredImageDataIfSmaller(file, *read.Picture, kept, options, limits, smallest);
    return smallest;
}

ShrunkFile ShrinkPngFile(const std::vector<uint8_t>& file, const ShrinkOptions& options,
                         const Limits& limits) {
    const ReadPng read = ReadPngFile(file, limits);
    ShrunkFile shrunk;
    shrunk.Error = read.Error;
    if (read.Picture) shrunk.Bytes = ShrinkReadPng(file, read, options, limits);
    shrunk.OutOfMemory = read.Picture && shrunk.Bytes.empty();
    return shrunk;
}

std::vector<uint8_t> ShrinkPicture(const RawPicture& picture, const ShrinkOptions& options,
                                   const std::vector<FileChunk>& chunks) {
    return Shrink(picture, KeptChunks(chunks, options.Strip), options);
}

std::vector<uint8_t> SmallestImageData(const RawPicture& picture, uint8_t interlaceMethod,
                                       const ShrinkOptions& options, int searchEffort) {
    const std::vector<LosslessFormat> formats{LosslessFormat(picture)};
    const Frames frames(formats, interlaceMethod, {}, picture.Format);
    // One format: there is nothing to rank.
    Search searcher(formats, frames, interlaceMethod, options.Threads, false);
    std::vector<uint8_t> smallest;
    for (const Candidate& c : CandidatesUpTo(searcher, searchEffort)) {
        std::vector<uint8_t> compressed = CompressedImageData(c, interlaceMethod, options);
        if (!compressed.empty() && (smallest.empty() || compressed.size() < smallest.size()))
            smallest = std::move(compressed);
    }
    return smallest;
}

}  // namespace tavlo
