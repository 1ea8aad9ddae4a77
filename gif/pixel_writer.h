#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlo {

// Stores decoded colour indices into packed bottom-up rows of 1, 4 or 8 bits
// per pixel, following the GIF interlace passes when the frame has them.
class PixelWriter {
  public:
    PixelWriter(int32_t width, int32_t height, uint16_t bitsPerPixel, size_t stride,
                bool interlaced, uint8_t* buffer);

    void Write(uint8_t index);
    // Every row has been written (a picture without pixels is complete at once).
    bool Complete() const { return row_ >= height_; }

  private:
    void AdvanceRow();
    void FindRowStart();

    int32_t width_;
    int32_t height_;
    uint16_t bitsPerPixel_;
    size_t stride_;
    bool interlaced_;
    uint8_t* buffer_;
    int32_t x_ = 0;
    int32_t row_ = 0;
    int32_t pass_ = 0;
    uint8_t* rowStart_ = nullptr;
};

}  // namespace tavlo
