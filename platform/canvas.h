#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dib.h"
#include "platform/zeroed_buffer.h"

namespace tavlo {

// An off-screen raster of 32-bit pixels: blue, green, red and a fourth byte
// that is always 255, rows top-down and 4 × Width bytes apart. That is the
// memory layout of QImage::Format_RGB32, so a window can show a canvas
// without copying it. A canvas whose memory cannot be had is 0 × 0.
class Canvas {
  public:
    Canvas() = default;
    Canvas(int width, int height) { Resize(width, height); }

    // Gives the canvas a new size; every pixel becomes black.
    void Resize(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    size_t Stride() const { return size_t(width_) * 4; }
    uint8_t* Bits() { return pixels_.Data(); }
    const uint8_t* Bits() const { return pixels_.Data(); }
    uint8_t* Row(int y) { return Bits() + size_t(y) * Stride(); }
    const uint8_t* Row(int y) const { return Bits() + size_t(y) * Stride(); }

    // The pixel at (x, y) as 0xRRGGBB.
    uint32_t Pixel(int x, int y) const;

    // Covers the whole canvas with copies of tile, the first one at (0, 0):
    // what a pattern brush does when it fills a bitmap from its origin.
    void FillPattern(const Canvas& tile);

  private:
    ZeroedBuffer pixels_;
    int width_ = 0;
    int height_ = 0;
};

// Puts a device-independent bitmap at its own size onto the canvas with its
// top-left corner at (x, y): 1, 4 and 8 bits per pixel through the colour
// table of info, 24 bits as blue, green, red. Rows are bottom-up for a
// positive height and top-down for a negative one, padded to 4 bytes.
// Other layouts draw nothing; pixels outside the canvas are left out.
void BlitDib(Canvas& target, int x, int y, const BitmapInfo& info, const uint8_t* bits);

}  // namespace tavlo
