/*
 * Sets up the image data chunk for encoding, then hands out the picture's rows in PNG byte order.
 * Rows come either from a copy gathered once on several threads, or are gathered one by one into a
 * caller's scratch buffer. RowCursor walks those rows downwards with two scratch buffers, so the
 * row above stays valid while the next row is gathered over the other buffer. SetUpEncoding comes
 * first, and KeepRows has to return before rows are read, because kept_ is sized before its bands
 * are filled.
 */
#include "png/shrink/sixteen_sets/search_rows.h"

#include <algorithm>
#include <new>

#include "platform/parallel.h"
#include "png/held/held_picture.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/search_workers.h"

namespace tavlo {

std::optional<SearchRows> SearchRows::SetUpEncoding(IdatChunk& chunk) {
    // Qualified so that it calls the namespace function rather than this static member; when that
    // declines, there is no image data to search.
    if (!tavlo::SetUpEncoding(chunk)) return std::nullopt;
    const IhdrChunk& header = *chunk.Owner->Header();
    SearchRows rows;
    rows.chunk_ = &chunk;
    rows.header_ = &header;
    rows.gather_ = SelectGatherRow(header.ColourType, EncodedBitDepth(header.BitDepth));
    rows.height_ = chunk.Height;
    rows.rowLength_ = chunk.RowLength;
    rows.bytesPerPixel_ = chunk.BytesPerPixel;
    return rows;
}

void SearchRows::Gather(uint32_t row, uint8_t* destination) const {
    // A picture without columns has nothing to gather, and may hold no pixels.
    if (rowLength_ == 0) return;
    gather_(*chunk_, HeldPixelRow(*header_, row), destination, HeldAlphaRow(*header_, row));
}

void SearchRows::KeepRows(uint64_t maxBytes, int workers) {
    // Multiplied in 64 bits: a row length and a height both near 2^32 would overflow 32 bits.
    const uint64_t bytes = uint64_t(rowLength_) * height_;
    // Nothing kept means Row gathers each row on demand instead.
    if (bytes == 0 || bytes > maxBytes) return;
    try {
        kept_.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        // The failed resize leaves kept_ empty, so rows are still gathered per call.
        return;
    }
    // bytes is nonzero here, so height_ is at least 1 and the clamp's range is valid; for example,
    // 8 workers on a 3-row picture make 3 bands.
    const uint32_t bands = std::clamp<uint32_t>(uint32_t(workers), 1, height_);
    ParallelJobs gatherers;
    gatherers.Start(bands, [this, bands](size_t band) {
        // Each band's bounds are proportional to the height. For height 10 and 3 bands, the bands
        // are rows 0 to 3, 3 to 6 and 6 to 10, covering every row exactly once.
        const uint32_t first = uint32_t(uint64_t(height_) * uint32_t(band) / bands);
        const uint32_t last = uint32_t(uint64_t(height_) * uint32_t(band + 1) / bands);
        for (uint32_t row = first; row < last; ++row)
            Gather(row, kept_.data() + size_t(row) * rowLength_);
    });
    // Joined before returning, so every kept row is gathered before any caller reads it.
    gatherers.Join();
}

const uint8_t* SearchRows::Row(uint32_t row, uint8_t* scratch) const {
    if (!kept_.empty()) return kept_.data() + size_t(row) * rowLength_;
    Gather(row, scratch);
    return scratch;
}

RowCursor::RowCursor(const SearchRows& rows, uint32_t firstRow)
    : rows_(rows),
      row_(firstRow),
      zeros_(rows.RowLength() + 1),
      first_(rows.RowLength() + 1),
      second_(rows.RowLength() + 1) {
    // zeros_ starts zero-filled, and the filters read it as the row above the first row.
    above_ = firstRow > 0 ? rows_.Row(firstRow - 1, second_.data()) : zeros_.data();
    raw_ = firstRow < rows_.Height() ? rows_.Row(firstRow, first_.data()) : zeros_.data();
}

void RowCursor::Next() {
    ++row_;
    // The previous row becomes the row above, whether it lies in kept_ or in a scratch buffer.
    above_ = raw_;
    if (row_ >= rows_.Height()) return;
    // Gather over the buffer that no longer holds the row above.
    uint8_t* scratch = raw_ == first_.data() ? second_.data() : first_.data();
    raw_ = rows_.Row(row_, scratch);
}

}  // namespace tavlo
