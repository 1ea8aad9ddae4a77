#include "app/optimize/search_rows.h"

#include <algorithm>
#include <new>

#include "app/optimize/search_workers.h"
#include "png/held/held_picture.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

std::optional<SearchRows> SearchRows::Prepare(PngImage& image, IdatChunk& chunk) {
    const IhdrChunk* header = image.Header();
    if (!header || !CanEncode(*header)) return std::nullopt;
    const uint8_t depth = EncodedBitDepth(header->BitDepth);
    chunk.Width = header->Width;
    chunk.Height = header->Height;
    uint32_t rowBytes = 0;
    image.RowGeometry(rowBytes, chunk.BytesPerPixel);
    chunk.RowLength = RowBytes(chunk.Width, header->ColourType, depth);

    SearchRows rows;
    rows.chunk_ = &chunk;
    rows.gather_ = SelectGatherRow(header->ColourType, depth);
    rows.bits_ = header->Bits;
    rows.alpha_ = header->Alpha;
    rows.rowStride_ = header->RowStride;
    rows.width_ = chunk.Width;
    rows.height_ = chunk.Height;
    rows.rowLength_ = chunk.RowLength;
    rows.bytesPerPixel_ = chunk.BytesPerPixel;
    return rows;
}

void SearchRows::Gather(uint32_t row, uint8_t* destination) const {
    // A picture without columns has nothing to gather, and may hold no pixels.
    if (rowLength_ == 0) return;
    // The section is bottom-up: PNG row 0 is its last row.
    const uint8_t* pixelRow = bits_ + size_t(rowStride_) * (height_ - 1 - row);
    const uint8_t* alphaRow = alpha_ ? alpha_ + size_t(width_) * row : nullptr;
    gather_(*chunk_, pixelRow, destination, alphaRow);
}

void SearchRows::KeepRows(uint64_t maxBytes, int workers) {
    const uint64_t bytes = uint64_t(rowLength_) * height_;
    if (bytes == 0 || bytes > maxBytes) return;
    try {
        kept_.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        return;
    }
    const uint32_t bands = std::clamp<uint32_t>(uint32_t(workers), 1, height_);
    SearchWorkers gatherers;
    gatherers.Start(int(bands), [this, bands](int band) {
        const uint32_t first = uint32_t(uint64_t(height_) * uint32_t(band) / bands);
        const uint32_t last = uint32_t(uint64_t(height_) * uint32_t(band + 1) / bands);
        for (uint32_t row = first; row < last; ++row)
            Gather(row, kept_.data() + size_t(row) * rowLength_);
    });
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
    above_ = firstRow > 0 ? rows_.Row(firstRow - 1, second_.data()) : zeros_.data();
    raw_ = firstRow < rows_.Height() ? rows_.Row(firstRow, first_.data()) : zeros_.data();
}

void RowCursor::Next() {
    ++row_;
    above_ = raw_;
    if (row_ >= rows_.Height()) return;
    // Gather over the buffer that no longer holds the row above.
    uint8_t* scratch = raw_ == first_.data() ? second_.data() : first_.data();
    raw_ = rows_.Row(row_, scratch);
}

}  // namespace tavlo
