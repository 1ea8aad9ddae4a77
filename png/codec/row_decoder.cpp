#include "png/codec/row_decoder.h"

#include <algorithm>
#include <new>

#include "png/codec/filters.h"
#include "png/codec/row_walk.h"

namespace tavlo {

uint32_t SamplesPerPixel(uint8_t colourType) {
    switch (colourType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

uint64_t RowBytesOf(uint32_t width, uint8_t colourType, uint8_t bitDepth) {
    return (uint64_t(width) * SamplesPerPixel(colourType) * bitDepth + 7) / 8;
}

RowDecoder::RowDecoder(uint32_t width, uint32_t height, uint8_t colourType, uint8_t bitDepth,
                       uint8_t interlaceMethod)
    : width_(width),
      height_(height),
      colourType_(colourType),
      bitDepth_(bitDepth),
      interlaceMethod_(interlaceMethod),
      distance_(std::max<uint32_t>(1, SamplesPerPixel(colourType) * bitDepth / 8)) {}

bool RowDecoder::Reserve() {
    try {
        for (auto& row : rows_)
            row.assign(size_t(RowBytesOf(width_, colourType_, bitDepth_)) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const Adam7Pass& RowDecoder::PassGeometry() const {
    return PassOf(interlaceMethod_, std::clamp(pass_, 0, PassCount(interlaceMethod_) - 1));
}

uint32_t RowDecoder::PictureRow() const {
    return PassGeometry().StartRow + (rowInPass_ - 1) * PassGeometry().RowStep;
}

bool RowDecoder::EnterPass(int pass) {
    for (pass_ = pass; pass_ < PassCount(interlaceMethod_); ++pass_) {
        const Adam7Pass& p = PassOf(interlaceMethod_, pass_);
        rowWidth_ = PassWidth(p, width_);
        passHeight_ = PassHeight(p, height_);
        rowInPass_ = 0;
        rowBytes_ = uint32_t(RowBytesOf(rowWidth_, colourType_, bitDepth_));
        if (rowBytes_ == 0 || passHeight_ == 0) continue;
        // The first row of every pass is unfiltered against zeros.
        std::fill_n(rows_[1 - current_].begin() + 1, rowBytes_, 0);
        return true;
    }
    return false;
}

bool RowDecoder::Next(FilteredRowSource& source) {
    while (rowInPass_ >= passHeight_) {
        if (pass_ >= PassCount(interlaceMethod_) || !EnterPass(pass_ + 1)) return false;
    }
    uint8_t* row = rows_[current_].data();
    if (source.Fill(row, rowBytes_ + 1) <= 0) return false;
    UnfilterBytes(row[0], row + 1, rows_[1 - current_].data() + 1, rowBytes_, distance_);
    current_ = 1 - current_;
    ++rowInPass_;
    return true;
}

}  // namespace tavlo
