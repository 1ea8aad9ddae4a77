#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "png/codec/filter_set.h"

namespace tavlo {

class Deflater;

// Filters the rows of a picture, pass by pass, each with the filter that
// the set allows and that scores best, and feeds the filter byte and the
// filtered row to a deflater. It owns the rows it needs: the raw row the
// caller fills, the previous raw row, and one candidate per allowed filter.
class RowEncoder {
  public:
    // distance: the filters' left-neighbour distance in bytes.
    RowEncoder(FilterSet filters, uint32_t distance, Deflater& deflater);

    // Makes the rows for up to maxRowBytes bytes; false when memory is short.
    bool Reserve(uint32_t maxRowBytes);
    // Starts a pass (or the whole picture) of rows of rowBytes bytes: its
    // first row is filtered against zeros.
    void StartPass(uint32_t rowBytes);
    // Where the caller puts the next raw row.
    uint8_t* RawRow() { return raw_.data(); }
    // Filters the raw row and feeds it; returns the filter type written.
    uint8_t EncodeRow();

  private:
    FilterSet filters_;
    uint32_t distance_;
    Deflater& deflater_;
    uint32_t rowBytes_ = 0;
    std::vector<uint8_t> raw_;
    // [0] holds the previous raw row until it becomes the None candidate.
    std::array<std::vector<uint8_t>, 5> candidates_;
};

}  // namespace tavlo
