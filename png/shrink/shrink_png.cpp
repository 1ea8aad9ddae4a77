#include "png/shrink/shrink_png.h"

#include <algorithm>

#include "platform/memory_stream.h"
#include "platform/parallel.h"
#include "png/shrink/kept_chunks.h"
#include "png/shrink/plan.h"
#include "png/shrink/reductions.h"
#include "png/shrink/trials.h"

namespace tavlo {

namespace {

constexpr uint32_t kLargestChunk = 0x7FFFFFFF;

// The formats worth a full filter search, judged by a quick trial of each
// with and without prediction; the quick effort takes the one of fewest bits
// per pixel without a trial.
std::vector<const RawPicture*> Contenders(const std::vector<RawPicture>& formats,
                                          uint8_t interlaceMethod, const ShrinkOptions& options,
                                          size_t keep) {
    std::vector<const RawPicture*> contenders;
    for (const RawPicture& format : formats) contenders.push_back(&format);
    if (contenders.size() <= keep || options.Effort <= 1) {
        contenders.resize(std::min(keep, contenders.size()));
        return contenders;
    }
    std::vector<uint64_t> sizes(contenders.size());
    ForEachInParallel(contenders.size(), options.Threads, [&](size_t i) {
        const RawPicture& p = *contenders[i];
        sizes[i] = UINT64_MAX;
        for (FilterStrategy quick : {FilterStrategy::None, FilterStrategy::MinSum})
            sizes[i] = std::min(sizes[i], TrialSize(FilterPicture(p, interlaceMethod, quick), 1));
    });
    std::vector<size_t> order(contenders.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sizes[a] < sizes[b]; });
    std::vector<const RawPicture*> best;
    for (size_t i = 0; i < keep; ++i) best.push_back(contenders[order[i]]);
    return best;
}

std::vector<Filtering> Finalists(const std::vector<const RawPicture*>& contenders,
                                 uint8_t interlaceMethod, const ShrinkOptions& options,
                                 const EffortPlan& plan) {
    std::vector<Filtering> finalists;
    for (const RawPicture* picture : contenders) {
        const std::vector<FilterStrategy> strategies =
            StrategiesFor(picture->Format, options.Effort);
        if (strategies.size() == 1) {
            finalists.push_back({picture, interlaceMethod, strategies.front(),
                                 FilterPicture(*picture, interlaceMethod, strategies.front())});
            continue;
        }
        for (Filtering& f : BestFilterings(*picture, interlaceMethod, strategies, plan.TrialLevel,
                                           plan.Finalists, options.Threads)) {
            finalists.push_back(std::move(f));
        }
    }
    std::stable_sort(
        finalists.begin(), finalists.end(),
        [](const Filtering& a, const Filtering& b) { return a.TrialSize < b.TrialSize; });
    if (finalists.size() > plan.Finalists) finalists.resize(plan.Finalists);
    return finalists;
}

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

std::vector<uint8_t> Shrink(const RawPicture& picture, const std::vector<KeptChunk>& chunks,
                            const ShrinkOptions& options) {
    const uint8_t interlaceMethod = options.KeepInterlace ? picture.Format.InterlaceMethod : 0;
    const EffortPlan plan = EffortPlanFor(options.Effort);
    const std::vector<RawPicture> formats = LosslessFormats(picture, FreedomWith(chunks));
    const std::vector<Filtering> finalists =
        Finalists(Contenders(formats, interlaceMethod, options, plan.Formats), interlaceMethod,
                  options, plan);
    std::vector<uint8_t> smallest;
    // Zopfli, the slowest by far, squeezes the trials' winner alone, unless
    // the data is small.
    ShrinkOptions finalOptions = options;
    for (const Filtering& f : finalists) {
        if (f.Data.empty()) continue;
        const std::vector<uint8_t> compressed = FinalCompression(f.Data, finalOptions);
        finalOptions.Zopfli &= IsSmallForZopfli(f.Data.size());
        if (compressed.empty()) continue;
        const RawFormat& format = f.Picture->Format;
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
