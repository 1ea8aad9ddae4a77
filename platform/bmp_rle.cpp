#include "platform/bmp_rle.h"

#include <algorithm>

#include "platform/bitmap.h"

namespace tavlo {

namespace {

// Where the next index goes. Rows count from the bottom, the order in which
// run-length data arrives.
class RleCursor {
  public:
    explicit RleCursor(Bitmap& bitmap)
        : bitmap_(bitmap), width_(bitmap.Width()), height_(bitmap.Height()) {}

    // Some writers encode every row at its padded width, so runs may go on
    // past the row's end; what lies beyond it is dropped.
    bool Put(uint8_t index) {
        if (y_ >= height_) return false;
        if (x_ >= width_) return true;
        uint8_t* row = bitmap_.Bits() + size_t(y_) * bitmap_.Stride();
        if (bitmap_.BitsPerPixel() == 8) {
            row[x_] = index;
        } else {
            uint8_t& byte = row[x_ / 2];
            byte = (x_ & 1) ? uint8_t((byte & 0xF0) | (index & 0x0F))
                            : uint8_t((byte & 0x0F) | index << 4);
        }
        ++x_;
        return true;
    }

    bool Move(uint32_t dx, uint32_t dy) {
        if (dx > uint32_t(width_ - x_) || dy > uint32_t(height_ - y_)) return false;
        x_ += int32_t(dx);
        y_ += int32_t(dy);
        return true;
    }

    bool NextLine() {
        x_ = 0;
        return Move(0, 1);
    }

    // The last row has been reached and filled (an end of line after it is
    // not needed).
    bool AllRowsThere() const { return y_ >= height_ || (y_ == height_ - 1 && x_ >= width_); }

  private:
    Bitmap& bitmap_;
    int32_t width_;
    int32_t height_;
    int32_t x_ = 0;
    int32_t y_ = 0;
};

// The index of pixel k of a run: RLE4 runs alternate the two nibbles.
uint8_t RunIndex(uint8_t value, uint32_t k, bool nibbles) {
    if (!nibbles) return value;
    return (k & 1) ? value & 0x0F : value >> 4;
}

bool PutRun(RleCursor& cursor, uint32_t count, uint8_t value, bool nibbles) {
    for (uint32_t k = 0; k < count; ++k)
        if (!cursor.Put(RunIndex(value, k, nibbles))) return false;
    return true;
}

// Absolute mode: count indices stored as they are, padded to an even number of bytes.
bool PutLiterals(RleCursor& cursor, std::span<const uint8_t> data, size_t& at, uint32_t count,
                 bool nibbles) {
    const size_t bytes = nibbles ? (count + 1) / 2 : count;
    if (bytes > data.size() - at) return false;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t value = data[at + (nibbles ? k / 2 : k)];
        if (!cursor.Put(RunIndex(value, nibbles ? k : 0, nibbles))) return false;
    }
    at = std::min(data.size(), at + bytes + (bytes & 1));
    return true;
}

}  // namespace

bool DecodeRle(std::span<const uint8_t> data, Bitmap& bitmap) {
    const bool nibbles = bitmap.BitsPerPixel() == 4;
    RleCursor cursor(bitmap);
    size_t at = 0;
    while (data.size() - at >= 2) {
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        bool fits = true;
        if (count > 0) {
            fits = PutRun(cursor, count, value, nibbles);
        } else if (value == 0) {
            fits = cursor.NextLine();
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (data.size() - at < 2) return false;
            fits = cursor.Move(data[at], data[at + 1]);
            at += 2;
        } else {
            fits = PutLiterals(cursor, data, at, value, nibbles);
        }
        if (!fits) return false;
    }
    // Data that stops without an end-of-bitmap mark must at least have
    // given every row.
    return cursor.AllRowsThere();
}

}  // namespace tavlo
