#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "png/codec/pixel_format.h"
#include "png/codec/row_walk.h"

namespace tavlo {

// Where the filtered rows come from: inflated image data.
class FilteredRowSource {
  public:
    virtual ~FilteredRowSource() = default;
    // Fills count bytes; returns count, fewer (maybe 0) when the data ended
    // first, or -1 when it failed.
    virtual int32_t Fill(uint8_t* destination, uint32_t count) = 0;
};

// Walks the rows of a picture as a file stores them, pass by pass (a picture
// that is not interlaced is one pass of itself), takes each filtered row
// from a source and unfilters it into the file's own row: its bit depth, its
// byte order. It owns the two rows this takes, the one read and the one
// before it, which every pass starts as zeros.
class RowDecoder {
  public:
    RowDecoder(uint32_t width, uint32_t height, const PixelFormat& format);

    // Makes the rows; false when the widest does not fit in memory.
    bool Reserve();
    // Reads and unfilters the next row; false when every row is read or the
    // source gave nothing more. A row the data ends inside is still handed
    // out, whole, with what the row held before in its missing part.
    bool Next(FilteredRowSource& source);

    // The row Next read (RowBytes() long), its filter type (types above 4
    // are left as they are), and where it lies in the picture.
    const uint8_t* Row() const { return rows_[1 - current_].data() + 1; }
    uint8_t FilterType() const { return rows_[1 - current_][0]; }
    int Pass() const { return pass_; }
    const Adam7Pass& PassGeometry() const;
    uint32_t PictureRow() const;
    uint32_t RowWidth() const { return rowWidth_; }
    uint32_t RowBytes() const { return rowBytes_; }

  private:
    bool EnterPass(int pass);

    uint32_t width_, height_;
    PixelFormat format_;
    std::array<std::vector<uint8_t>, 2> rows_;
    int current_ = 0;
    int pass_ = -1;
    uint32_t rowInPass_ = 0;
    uint32_t passHeight_ = 0;
    uint32_t rowWidth_ = 0;
    uint32_t rowBytes_ = 0;
};

}  // namespace tavlo
