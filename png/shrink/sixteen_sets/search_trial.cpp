/*
 * Measures how large the file of one filter trial would be, without writing it. MeasureTrialFile
 * counts, once, every byte a save writes besides the image data chunk. MeasureTrial then feeds
 * each row, with the filter the trial chose, through the row encoder, a zlib deflater at the
 * trial's level and a chunk writer that only counts, and adds the fixed bytes. A canStillWin check
 * before each row lets a losing trial stop early, and running out of memory becomes a Failed
 * outcome rather than an exception.
 */
#include "png/shrink/sixteen_sets/search_trial.h"

#include <new>

#include "platform/memory_stream.h"
#include "png/chunk_stream.h"
#include "png/codec/deflater.h"
#include "png/codec/idat_writer.h"
#include "png/codec/row_encoder.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/filter_search.h"
#include "png/shrink/sixteen_sets/search_choices.h"
#include "png/shrink/sixteen_sets/search_rows.h"

namespace tavlo {

namespace {

// Writes the filters the trial chose when the rows were scored for all
// trials at once.
class TrialChooser : public FilterChooser {
  public:
    // row_ advances once per Choose call, so the encoder has to ask for one filter per row, from
    // the top row down.
    TrialChooser(const TrialChoices& choices, int trial) : choices_(choices), trial_(trial) {}

    FilterSet Candidates() const override { return TrialFilters(trial_); }
    // The row's own scores are ignored; the filter recorded for this trial and row number is
    // returned.
    uint8_t Choose(RowCandidates& /*row*/) override { return choices_.Filter(trial_, row_++); }

  private:
    const TrialChoices& choices_;
    int trial_;
    uint32_t row_ = 0;
};

TrialSize Measure(const SearchRows& rows, const TrialChoices& choices, int trial,
                  const TrialFile& file, const std::function<bool(uint64_t)>& canStillWin) {
    // The saver's deflater and chunking, only counting what they would write.
    IdatWriter counter(nullptr, file.ChunkSize);
    ZlibDeflater deflater(counter, file.Level);
    DeflatedRows deflated(deflater);
    TrialChooser chooser(choices, trial);
    RowEncoder encoder(chooser, rows.BytesPerPixel(), deflated);
    // Started is false when zlib refused to start, and Reserve fails when the row buffers cannot
    // be had.
    if (!deflater.Started() || !encoder.Reserve(rows.RowLength())) {
        return {TrialOutcome::Failed, 0};
    }
    encoder.StartPass(rows.RowLength());
    for (uint32_t row = 0; row < rows.Height(); ++row) {
        // Checked before each row with the size so far; for example, 200 fixed bytes and 1000
        // counted ask whether 1200 can still win.
        if (!canStillWin(file.FixedSize + counter.Size())) return {TrialOutcome::Abandoned, 0};
        // The row may be gathered straight into the encoder's own raw row buffer.
        encoder.EncodeRow(rows.Row(row, encoder.RawRow()));
    }
    // Finish flushes what the deflater still holds, so the count covers the whole stream.
    deflater.Finish();
    return {TrialOutcome::Complete, file.FixedSize + counter.Size()};
}

}  // namespace

std::optional<TrialFile> MeasureTrialFile(PngImage& image, size_t idatIndex, int level) {
    TrialFile file;
    file.ChunkSize = image.IdatBufferSize;
    file.Level = level;
    CountingStream counter;
    // The signature's bytes count first, as a save writes them.
    counter.Write(PngSignature, sizeof PngSignature);
    try {
        for (size_t i = 0; i < image.Chunks.size(); ++i) {
            Chunk& chunk = *image.Chunks[i];
            // Each other chunk is saved by its kind into the counting stream, which keeps only the
            // total.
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
        // Allocation failures in the encoder, deflater or row gathering all surface here as
        // Failed.
        return Measure(rows, choices, trial, file, canStillWin);
    } catch (const std::bad_alloc&) {
        return {TrialOutcome::Failed, 0};
    }
}

}  // namespace tavlo
