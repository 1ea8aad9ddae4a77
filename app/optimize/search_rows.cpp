#include "app/optimize/search_rows.h"

#include <utility>

#include "png/codec/held_picture.h"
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

RowCursor::RowCursor(const SearchRows& rows, uint32_t firstRow)
    : rows_(rows), row_(firstRow), raw_(rows.RowLength() + 1), above_(rows.RowLength() + 1) {
    if (firstRow > 0) rows_.Gather(firstRow - 1, above_.data());
    if (firstRow < rows_.Height()) rows_.Gather(firstRow, raw_.data());
}

void RowCursor::Next() {
    std::swap(raw_, above_);
    ++row_;
    if (row_ < rows_.Height()) rows_.Gather(row_, raw_.data());
}

}  // namespace tavlo
