#include "png/shrink/sixteen_sets/search_trial.h"

#include <new>
#include <vector>

#include "platform/memory_stream.h"
#include "png/chunk_stream.h"
#include "png/codec/deflater.h"
#include "png/codec/filters.h"
#include "png/codec/idat_writer.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/search_choices.h"
#include "png/shrink/sixteen_sets/search_rows.h"

namespace tavlo {

namespace {

TrialSize Measure(const SearchRows& rows, const TrialChoices& choices, int trial,
                  const TrialFile& file, const std::function<bool(uint64_t)>& canStillWin) {
    // The saver's deflater and chunking, only counting what they would write.
    IdatWriter counter(nullptr, file.ChunkSize);
    ZlibDeflater deflater(counter, file.Level);
    if (!deflater.Started()) return {TrialOutcome::Failed, 0};
    const uint32_t n = rows.RowLength();
    std::vector<uint8_t> filtered(n + 1);
    for (RowCursor cursor(rows, 0); cursor.Row() < rows.Height(); cursor.Next()) {
        if (!canStillWin(file.FixedSize + counter.Size())) return {TrialOutcome::Abandoned, 0};
        const uint8_t filter = choices.Filter(trial, cursor.Row());
        const uint8_t* row = cursor.Raw();
        if (filter != FilterNone) {
            FilterBytes(filter, cursor.Raw(), cursor.Above(), filtered.data(), n,
                        rows.BytesPerPixel());
            row = filtered.data();
        }
        deflater.Feed(&filter, 1);
        deflater.Feed(row, n);
    }
    deflater.Finish();
    return {TrialOutcome::Complete, file.FixedSize + counter.Size()};
}

}  // namespace

std::optional<TrialFile> MeasureTrialFile(PngImage& image, size_t idatIndex, int level) {
    TrialFile file;
    file.ChunkSize = image.IdatBufferSize;
    file.Level = level;
    CountingStream counter;
    counter.Write(PngSignature, sizeof PngSignature);
    try {
        for (size_t i = 0; i < image.Chunks.size(); ++i) {
            Chunk& chunk = *image.Chunks[i];
            if (i != idatIndex) ChunkKinds[ChunkKindOf(chunk.Name)].Save(chunk, counter);
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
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
