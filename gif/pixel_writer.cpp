#include "gif/pixel_writer.h"

namespace tavlo {

namespace {

// The four interlace passes:  pass 0 rows 0, 8, 16...   pass 1 rows 4, 12, 20...
//                             pass 2 rows 2, 6, 10...   pass 3 rows 1, 3, 5...
constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
constexpr int32_t kPassStep[4] = {8, 8, 4, 2};

}  // namespace

PixelWriter::PixelWriter(int32_t width, int32_t height, uint16_t bitsPerPixel, size_t stride,
                         bool interlaced, uint8_t* buffer)
    : width_(width),
      height_(width > 0 ? height : 0),
      bitsPerPixel_(bitsPerPixel),
      stride_(stride),
      interlaced_(interlaced),
      buffer_(buffer) {
    FindRowStart();
}

void PixelWriter::Write(uint8_t index) {
    if (Complete()) return;
    switch (bitsPerPixel_) {
        case 1: {
            const int shift = 7 - (x_ & 7);
            uint8_t& byte = rowStart_[x_ / 8];
            byte = shift == 7 ? uint8_t(index << 7) : uint8_t(byte | index << shift);
            break;
        }
        case 4: {
            uint8_t& byte = rowStart_[x_ / 2];
            byte = (x_ & 1) ? uint8_t(byte | index) : uint8_t(index << 4);
            break;
        }
        default: rowStart_[x_] = index; break;
    }
    if (++x_ < width_) return;
    x_ = 0;
    AdvanceRow();
    FindRowStart();
}

void PixelWriter::AdvanceRow() {
    row_ += interlaced_ ? kPassStep[pass_] : 1;
    // A pass that runs out of rows hands over to the next one that has rows;
    // the last pass just runs past the bottom, which completes the frame.
    while (interlaced_ && row_ >= height_ && pass_ < 3) {
        ++pass_;
        row_ = kPassStart[pass_];
    }
}

void PixelWriter::FindRowStart() {
    rowStart_ = Complete() ? nullptr : buffer_ + size_t(height_ - 1 - row_) * stride_;
}

}  // namespace tavlo
