#include "app/optimize/search_trial.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "app/optimize/search_choices.h"
#include "app/optimize/search_rows.h"
#include "platform/memory_stream.h"
#include "png/codec/filter_choice.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// Length, name and CRC around every chunk's data.
constexpr uint64_t kChunkOverhead = 12;

// The zlib header and the Adler-32 check value around the deflate data.
constexpr uint64_t kZlibWrapping = 2 + 4;

// The image data saver's compressor with its output thrown away: the zlib
// calls, piece by piece and buffer by buffer, are the saver's, so zlib makes
// the same deflate data. Only the zlib wrapping is left out (raw deflate with
// the same window, memory level and strategy) and added as its fixed size:
// the check value, which costs a seventh of the time on flat pictures, does
// not change any size.
class DeflateCounter {
  public:
    ~DeflateCounter() {
        if (started_) deflateEnd(&zlib_);
    }

    bool Start(int level, uint32_t chunkSize) {
        buffer_.resize(chunkSize);
        zlib_.next_out = buffer_.data();
        zlib_.avail_out = chunkSize;
        started_ = deflateInit2(&zlib_, std::clamp(level, 0, 9), Z_DEFLATED, -MAX_WBITS, 8,
                                Z_DEFAULT_STRATEGY) == Z_OK;
        return started_;
    }

    void Feed(const uint8_t* bytes, uint32_t count) {
        zlib_.next_in = const_cast<uint8_t*>(bytes);  // zlib never writes through it
        zlib_.avail_in = count;
        while (zlib_.avail_in > 0) {
            if (deflate(&zlib_, Z_NO_FLUSH) == Z_STREAM_ERROR) return;
            if (zlib_.avail_out == 0) EmptyBuffer();
        }
    }

    void Finish() {
        zlib_.next_in = nullptr;
        zlib_.avail_in = 0;
        while (deflate(&zlib_, Z_FINISH) == Z_OK) {
            if (zlib_.avail_out < buffer_.size()) EmptyBuffer();
        }
    }

    uint64_t Compressed() const { return zlib_.total_out + kZlibWrapping; }

  private:
    void EmptyBuffer() {
        zlib_.next_out = buffer_.data();
        zlib_.avail_out = uInt(buffer_.size());
    }

    z_stream zlib_{};
    std::vector<uint8_t> buffer_;
    bool started_ = false;
};

TrialSize Measure(const SearchRows& rows, const TrialChoices& choices, int trial,
                  const TrialFile& file, const std::function<bool(uint64_t)>& canStillWin) {
    DeflateCounter counter;
    if (!counter.Start(file.Level, file.ChunkSize)) return {TrialOutcome::Failed, 0};
    const uint32_t n = rows.RowLength();
    std::vector<uint8_t> filtered(n + 1);
    for (RowCursor cursor(rows, 0); cursor.Row() < rows.Height(); cursor.Next()) {
        if (!canStillWin(file.SizeWith(counter.Compressed()))) return {TrialOutcome::Abandoned, 0};
        const uint8_t filter = choices.Filter(trial, cursor.Row());
        const uint8_t* row = cursor.Raw();
        if (filter != FilterNone) {
            FilterBytes(filter, cursor.Raw(), cursor.Above(), filtered.data(), n,
                        rows.BytesPerPixel());
            row = filtered.data();
        }
        counter.Feed(&filter, 1);
        counter.Feed(row, n);
    }
    counter.Finish();
    return {TrialOutcome::Complete, file.SizeWith(counter.Compressed())};
}

}  // namespace

uint64_t TrialFile::SizeWith(uint64_t compressed) const {
    const uint64_t chunks = (compressed + ChunkSize - 1) / ChunkSize;
    return FixedSize + compressed + kChunkOverhead * chunks;
}

std::optional<TrialFile> MeasureTrialFile(PngImage& image, size_t idatIndex) {
    TrialFile file;
    // As the saver: a chunk length stays below 2^31 and is never 0.
    file.ChunkSize = std::clamp<uint32_t>(image.IdatBufferSize, 1, 0x7FFFFFFF);
    file.Level = image.CompressionLevel;
    auto& chunks = image.Chunks;
    std::unique_ptr<Chunk> imageData = std::move(chunks[idatIndex]);
    chunks.erase(chunks.begin() + std::ptrdiff_t(idatIndex));
    CountingStream counter;
    bool saved = true;
    try {
        image.SaveToStream(counter);
    } catch (const std::bad_alloc&) {
        saved = false;
    }
    // Taking one out left room for it: putting it back allocates nothing.
    chunks.insert(chunks.begin() + std::ptrdiff_t(idatIndex), std::move(imageData));
    if (!saved) return std::nullopt;
    file.FixedSize = counter.Size();
    return file;
}

TrialSize MeasureTrial(const SearchRows& rows, const TrialChoices& choices, int trial,
                       const TrialFile& file, const std::function<bool(uint64_t)>& canStillWin) {
    try {
        return Measure(rows, choices, trial, file, canStillWin);
    } catch (const std::bad_alloc&) {
        return {TrialOutcome::Failed, 0};
    }
}

}  // namespace tavlo
