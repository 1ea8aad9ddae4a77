#include "png/codec/row_decoder.h"

#include <algorithm>
#include <new>

#include "png/codec/filters.h"
#include "png/codec/row_walk.h"

namespace tavlo {

RowDecoder::RowDecoder(uint32_t width, uint32_t height, const PixelFormat& format)
    : width_(width), height_(height), format_(format) {}

bool RowDecoder::Reserve() {
    try {
        for (auto& row : rows_) row.assign(size_t(format_.RowBytes(width_)) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const Adam7Pass& RowDecoder::PassGeometry() const {
    return PassOf(format_.InterlaceMethod,
                  std::clamp(pass_, 0, PassCount(format_.InterlaceMethod) - 1));
}

uint32_t RowDecoder::PictureRow() const {
    return PassGeometry().StartRow + (rowInPass_ - 1) * PassGeometry().RowStep;
}

bool RowDecoder::EnterPass(int pass) {
    for (pass_ = pass; pass_ < PassCount(format_.InterlaceMethod); ++pass_) {
        const Adam7Pass& p = PassOf(format_.InterlaceMethod, pass_);
        rowWidth_ = PassWidth(p, width_);
        passHeight_ = PassHeight(p, height_);
        rowInPass_ = 0;
        rowBytes_ = uint32_t(format_.RowBytes(rowWidth_));
        if (rowBytes_ == 0 || passHeight_ == 0) continue;
        // The first row of every pass is unfiltered against zeros.
        std::fill_n(rows_[1 - current_].begin() + 1, rowBytes_, 0);
        return true;
    }
    return false;
}

bool RowDecoder::Next(FilteredRowSource& source) {
    while (rowInPass_ >= passHeight_) {
        if (pass_ >= PassCount(format_.InterlaceMethod) || !EnterPass(pass_ + 1)) return false;
    }
    uint8_t* row = rows_[current_].data();
    if (source.Fill(row, rowBytes_ + 1) <= 0) return false;
    UnfilterBytes(row[0], row + 1, rows_[1 - current_].data() + 1, rowBytes_,
                  format_.FilterDistance());
    current_ = 1 - current_;
    ++rowInPass_;
    return true;
}

}  // namespace tavlo
