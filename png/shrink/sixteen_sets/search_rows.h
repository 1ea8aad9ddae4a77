#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "png/held/gather.h"

namespace tavlo {

class IdatChunk;
class IhdrChunk;

// The rows of the held picture in PNG byte order, exactly as the
// non-interlaced encoder gathers them, by row number. Any number of threads
// may gather at once: gathering only reads the picture and the geometry set
// up here, and neither changes while a search runs.
class SearchRows {
  public:
    // Sets up the image data chunk's geometry for encoding, as the saver
    // does; nothing when the saver would write no image data at all. The
    // header must already have been written once, as a save does first, so
    // that a 2-bit picture already counts as a 4-bit one.
    static std::optional<SearchRows> SetUpEncoding(IdatChunk& chunk);

    uint32_t Height() const { return height_; }
    uint32_t RowLength() const { return rowLength_; }
    uint32_t BytesPerPixel() const { return bytesPerPixel_; }

    // Gathers every row once, on `workers` threads, and keeps them, when
    // they take no more than maxBytes and the memory is there. Every trial
    // then reads its rows instead of gathering them again.
    void KeepRows(uint64_t maxBytes, int workers);
    // A row: the kept one, or gathered into scratch (RowLength bytes).
    const uint8_t* Row(uint32_t row, uint8_t* scratch) const;

  private:
    void Gather(uint32_t row, uint8_t* destination) const;

    const IdatChunk* chunk_ = nullptr;
    const IhdrChunk* header_ = nullptr;
    GatherRowProc gather_ = nullptr;
    uint32_t height_ = 0;
    uint32_t rowLength_ = 0;
    uint32_t bytesPerPixel_ = 0;
    std::vector<uint8_t> kept_;
};

// Walks the rows downwards from a first row with the row above at hand, as
// the filters need it (zeros above the first row of the picture).
class RowCursor {
  public:
    // May throw std::bad_alloc for its row buffers.
    RowCursor(const SearchRows& rows, uint32_t firstRow);

    uint32_t Row() const { return row_; }
    const uint8_t* Raw() const { return raw_; }
    const uint8_t* Above() const { return above_; }
    // Moves to the next row; the caller keeps within the picture.
    void Next();

  private:
    const SearchRows& rows_;
    uint32_t row_;
    std::vector<uint8_t> zeros_;
    std::vector<uint8_t> first_;
    std::vector<uint8_t> second_;
    const uint8_t* raw_ = nullptr;
    const uint8_t* above_ = nullptr;
};

}  // namespace tavlo
