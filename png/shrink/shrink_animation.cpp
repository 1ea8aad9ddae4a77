#include "png/shrink/shrink_animation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>

#include "platform/memory_stream.h"
#include "png/codec/animation_writer.h"
#include "png/codec/idat_writer.h"
#include "png/codec/samples.h"
#include "png/shrink/kept_chunks.h"
#include "png/shrink/plan.h"
#include "png/shrink/reductions.h"
#include "png/shrink/shrink_png.h"
#include "png/shrink/trials.h"

namespace tavlo {

namespace {

constexpr uint32_t kLargestChunk = 0x7FFFFFFF;
constexpr uint64_t kLargestColumn = 0x7FFFFFFF;

using Pictures = std::vector<const RawPicture*>;

// The file's pictures in the order it stores them: a hidden default image,
// then the frames.
Pictures PicturesOf(const Animation& animation) {
    Pictures pictures;
    if (animation.HiddenDefault) pictures.push_back(&*animation.HiddenDefault);
    for (const AnimationFrame& frame : animation.Frames) pictures.push_back(&frame.Picture);
    return pictures;
}

// The animation itself is written from the animation, not copied.
bool IsAnimationChunk(const FileChunk& chunk) {
    for (const char* name : {"acTL", "fcTL", "fdAT"}) {
        if (std::memcmp(chunk.Name.data(), name, 4) == 0) return true;
    }
    return false;
}

void CopyPixel(const uint8_t* from, uint64_t fromX, uint8_t* to, uint64_t toX, uint32_t bits) {
    if (bits >= 8) {
        std::memcpy(to + toX * (bits / 8), from + fromX * (bits / 8), bits / 8);
    } else {
        // Below 8 bits a pixel is one sample.
        PutSample(to, toX, uint8_t(bits), SampleAt(from, fromX, uint8_t(bits)));
    }
}

// Every pixel of every picture in one column, a pixel a row, in the format
// they share: the formats that hold the column exactly hold each picture.
std::optional<RawPicture> ColumnOf(const Pictures& pictures) {
    uint64_t pixels = 0;
    for (const RawPicture* p : pictures) pixels += uint64_t(p->Format.Width) * p->Format.Height;
    if (pixels > kLargestColumn) return std::nullopt;
    RawPicture column;
    column.Format = pictures.front()->Format;
    column.Format.Width = 1;
    column.Format.Height = uint32_t(pixels);
    column.Format.InterlaceMethod = 0;
    column.Rows.assign(column.RowBytes() * pixels, 0);
    const uint32_t bits = BitsPerPixel(column.Format);
    uint32_t at = 0;
    for (const RawPicture* p : pictures) {
        for (uint32_t y = 0; y < p->Format.Height; ++y) {
            for (uint32_t x = 0; x < p->Format.Width; ++x)
                CopyPixel(p->Row(y), x, column.Row(at++), 0, bits);
        }
    }
    return column;
}

// The pictures again, each in the column's format.
std::vector<RawPicture> SplitColumn(const RawPicture& column, const Pictures& pictures,
                                    uint8_t interlaceMethod) {
    std::vector<RawPicture> split;
    const uint32_t bits = BitsPerPixel(column.Format);
    uint32_t at = 0;
    for (const RawPicture* p : pictures) {
        RawPicture& picture = split.emplace_back();
        picture.Format = column.Format;
        picture.Format.Width = p->Format.Width;
        picture.Format.Height = p->Format.Height;
        picture.Format.InterlaceMethod = interlaceMethod;
        picture.Rows.assign(picture.RowBytes() * picture.Format.Height, 0);
        for (uint32_t y = 0; y < picture.Format.Height; ++y) {
            for (uint32_t x = 0; x < picture.Format.Width; ++x)
                CopyPixel(column.Row(at++), 0, picture.Row(y), x, bits);
        }
    }
    return split;
}

// Every pixel of the pictures in one column, and every format that holds
// them all exactly, fewest bits first; no formats when they are too many
// pixels for one column.
struct CommonFormats {
    std::unique_ptr<RawPicture> Column;
    std::vector<LosslessFormat> Formats;
};

CommonFormats CommonFormatsOf(const Pictures& pictures, const FormatFreedom& freedom) {
    std::optional<RawPicture> column = ColumnOf(pictures);
    if (!column) return {};
    CommonFormats common{std::make_unique<RawPicture>(std::move(*column)), {}};
    common.Formats = LosslessFormats(*common.Column, freedom);
    return common;
}

// A quick measure of pictures: each filtered with and without prediction,
// deflated at the lowest level.
uint64_t QuickSize(const std::vector<RawPicture>& pictures, uint8_t interlaceMethod) {
    uint64_t total = 0;
    for (const RawPicture& p : pictures) {
        uint64_t size = UINT64_MAX;
        for (FilterStrategy quick : {FilterStrategy::None, FilterStrategy::MinSum})
            size = std::min(size, TrialSize(FilterPicture(p, interlaceMethod, quick), 1));
        if (size == UINT64_MAX) return UINT64_MAX;
        total += size;
    }
    return total;
}

// The trials' best size of pictures, each filtered by an effort's strategies.
uint64_t TrialSizeOf(const std::vector<RawPicture>& pictures, uint8_t interlaceMethod, int effort,
                     unsigned threads) {
    uint64_t total = 0;
    for (const RawPicture& p : pictures) {
        const std::vector<Filtering> best =
            BestFilterings(p, interlaceMethod, StrategiesFor(p.Format, effort),
                           EffortPlanFor(effort).TrialLevel, 1, threads);
        if (best.empty()) return UINT64_MAX;
        total += best.front().TrialSize;
    }
    return total;
}

// The formats ranked by the quick measure of all pictures together.
std::vector<size_t> QuickRanking(const Pictures& pictures,
                                 const std::vector<LosslessFormat>& columns,
                                 uint8_t interlaceMethod) {
    std::vector<uint64_t> quick(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        quick[i] = QuickSize(SplitColumn(*columns[i].Picture(), pictures, interlaceMethod),
                             interlaceMethod);
    std::vector<size_t> order(columns.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return quick[a] < quick[b]; });
    return order;
}

// The format an effort above the quick one chooses: of the best few of the
// quick ranking, the one its trials find smallest.
size_t ChosenByTrials(const Pictures& pictures, const std::vector<LosslessFormat>& columns,
                      const std::vector<size_t>& ranking, uint8_t interlaceMethod, int effort,
                      unsigned threads) {
    const size_t keep = std::min(ranking.size(), EffortPlanFor(effort).Formats);
    if (keep == 1) return ranking.front();
    size_t best = ranking.front();
    uint64_t bestSize = UINT64_MAX;
    for (size_t i = 0; i < keep; ++i) {
        const uint64_t size =
            TrialSizeOf(SplitColumn(*columns[ranking[i]].Picture(), pictures, interlaceMethod),
                        interlaceMethod, effort, threads);
        if (size < bestSize) {
            best = ranking[i];
            bestSize = size;
        }
    }
    return best;
}

// The formats that the efforts up to searchEffort choose for the pictures,
// each once: the quick effort takes the one of fewest bits per pixel; the
// others rank all formats quickly, and measure their best few by their own
// trials. A higher effort thus tries the lower ones' formats too.
std::vector<size_t> ChosenFormats(const Pictures& pictures,
                                  const std::vector<LosslessFormat>& columns,
                                  uint8_t interlaceMethod, int searchEffort, unsigned threads) {
    std::vector<size_t> chosen{0};
    if (columns.size() <= 1 || searchEffort <= 1) return chosen;
    const std::vector<size_t> ranking = QuickRanking(pictures, columns, interlaceMethod);
    for (int effort = 2; effort <= searchEffort; ++effort) {
        const size_t format =
            ChosenByTrials(pictures, columns, ranking, interlaceMethod, effort, threads);
        if (std::find(chosen.begin(), chosen.end(), format) == chosen.end())
            chosen.push_back(format);
    }
    return chosen;
}

// The bytes of the pictures' rows in a format: what decides, as for a
// still, whether the search can afford to try more.
uint64_t RowsBytes(const Pictures& pictures, const RawFormat& format) {
    uint64_t bytes = 0;
    for (const RawPicture* p : pictures) {
        RawFormat in = format;
        in.Width = p->Format.Width;
        in.Height = p->Format.Height;
        bytes += RawPicture{in, {}}.RowBytes() * in.Height;
    }
    return bytes;
}

// A zlib stream as "IDAT" chunks, or as a frame's "fdAT" chunks, as few as
// lengths allow.
void WriteStream(const std::vector<uint8_t>& zlibStream, uint32_t* frameSequence, Stream& stream) {
    IdatWriter writer(&stream, uint32_t(std::min<size_t>(zlibStream.size(), kLargestChunk)),
                      frameSequence);
    writer.Take(zlibStream.data(), zlibStream.size());
    writer.Finish();
}

// streams: the zlib stream of each picture, in the order of PicturesOf.
std::vector<uint8_t> AssembleFile(const Animation& animation, const RawFormat& format,
                                  uint8_t interlaceMethod, const std::vector<KeptChunk>& chunks,
                                  const std::vector<std::vector<uint8_t>>& streams) {
    MemoryStream stream;
    RawFormat header = format;
    header.Width = animation.Width;
    header.Height = animation.Height;
    WritePictureHeader(header, interlaceMethod, stream);
    WriteAnimationControl(animation, stream);
    WriteKeptChunks(chunks, ChunkPlace::BeforePalette, stream);
    WritePaletteChunks(format, stream);
    WriteKeptChunks(chunks, ChunkPlace::BeforeImageData, stream);
    uint32_t sequence = 0;
    const size_t hidden = animation.HiddenDefault ? 1 : 0;
    if (!hidden) WriteFrameControl(animation.Frames.front(), sequence, stream);
    WriteStream(streams.front(), nullptr, stream);
    for (size_t i = 1 - hidden; i < animation.Frames.size(); ++i) {
        WriteFrameControl(animation.Frames[i], sequence, stream);
        WriteStream(streams[i + hidden], &sequence, stream);
    }
    WriteKeptChunks(chunks, ChunkPlace::AfterImageData, stream);
    WriteChunk(stream, "IEND", nullptr, 0);
    return stream.Bytes();
}

// The animation's file with its pictures in one format, each picture's image
// data the smallest that a still's search finds for it; nothing when memory
// ran out.
std::vector<uint8_t> FileInFormat(const Animation& animation,
                                  const std::vector<RawPicture>& inFormat,
                                  const RawFormat& original, const std::vector<KeptChunk>& kept,
                                  uint8_t interlaceMethod, const ShrinkOptions& options,
                                  int searchEffort) {
    std::vector<std::vector<uint8_t>> streams;
    for (const RawPicture& p : inFormat) {
        streams.push_back(SmallestImageData(p, interlaceMethod, options, searchEffort));
        if (streams.back().empty()) return {};
    }
    const RawFormat& format = inFormat.front().Format;
    return AssembleFile(animation, format, interlaceMethod, ChunksForFormat(kept, original, format),
                        streams);
}

}  // namespace

std::vector<uint8_t> ShrinkAnimation(const Animation& animation,
                                     const std::vector<FileChunk>& chunks,
                                     const ShrinkOptions& options) {
    const Pictures pictures = PicturesOf(animation);
    const RawFormat& original = pictures.front()->Format;
    const uint8_t interlaceMethod = options.KeepInterlace ? original.InterlaceMethod : 0;
    std::vector<FileChunk> metadata = chunks;
    std::erase_if(metadata, IsAnimationChunk);
    const std::vector<KeptChunk> kept = KeptChunks(metadata, options.Strip);
    const CommonFormats common = CommonFormatsOf(pictures, FreedomWith(kept));
    if (common.Formats.empty()) {
        std::vector<RawPicture> asTheyAre;
        for (const RawPicture* p : pictures) asTheyAre.push_back(*p);
        return FileInFormat(animation, asTheyAre, original, kept, interlaceMethod, options,
                            SearchEffort(options.Effort, UINT64_MAX));
    }
    const int searchEffort =
        SearchEffort(options.Effort, RowsBytes(pictures, common.Formats.front().Format()));
    std::vector<uint8_t> smallest;
    for (size_t format :
         ChosenFormats(pictures, common.Formats, interlaceMethod, searchEffort, options.Threads)) {
        std::vector<uint8_t> file = FileInFormat(
            animation, SplitColumn(*common.Formats[format].Picture(), pictures, interlaceMethod),
            original, kept, interlaceMethod, options, searchEffort);
        if (!file.empty() && (smallest.empty() || file.size() < smallest.size()))
            smallest = std::move(file);
    }
    return smallest;
}

}  // namespace tavlo
