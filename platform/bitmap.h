#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/bmp_colors.h"
#include "platform/dib.h"
#include "platform/zeroed_buffer.h"

namespace tavlo {

class Stream;

// The platform's raster image: a device-independent bitmap held in memory
// with its colour table (1, 4 and 8 bits per pixel) or its channel masks
// (16 and 32 bits per pixel). Rows are padded to 4 bytes and lie in memory
// bottom-up when the height is positive, top-down when it is negative.
class Bitmap {
  public:
    Bitmap() = default;

    // Makes a zero-filled picture; height < 0 means top-down rows. False (and
    // empty) for a size of nothing, an unknown depth or a picture too large.
    bool Create(int32_t width, int32_t height, uint16_t bitsPerPixel);
    // Reads a BMP file image at the stream position; false (and empty) on failure.
    bool LoadFromStream(Stream& stream);
    bool LoadFromFile(const std::string& path);
    // Turns the pixels into blue, green, red bytes through the colour table or masks.
    bool ConvertTo24Bits();
    void Clear();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint16_t BitsPerPixel() const { return bitsPerPixel_; }
    bool Empty() const { return pixels_.Empty(); }

    // Reads every row into the layout info.Header asks for: the same width and
    // row count, 24 bits or this bitmap's own depth, bottom-up when Height > 0.
    // Fills info.Colors for palette layouts. False when the layout cannot be made.
    bool ReadPixels(BitmapInfo& info, uint8_t* bits) const;

    // Direct access for code that builds a picture in place.
    size_t Stride() const { return stride_; }
    uint8_t* Bits() { return pixels_.Data(); }
    const uint8_t* Bits() const { return pixels_.Data(); }
    // Row y counted from the top of the picture.
    uint8_t* Row(int32_t y);
    const uint8_t* Row(int32_t y) const;
    std::array<RgbQuad, 256>& Colors() { return colors_; }
    const std::array<RgbQuad, 256>& Colors() const { return colors_; }
    const ColorMasks& Masks() const { return masks_; }
    void SetMasks(const ColorMasks& masks) { masks_ = masks; }
    // The ICC profile a BMP file embeds, as the file holds it; empty without
    // one. A conversion of the pixels keeps it.
    const std::vector<uint8_t>& ColorProfile() const { return colorProfile_; }
    void SetColorProfile(std::vector<uint8_t> profile) { colorProfile_ = std::move(profile); }

  private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint16_t bitsPerPixel_ = 0;
    size_t stride_ = 0;
    std::array<RgbQuad, 256> colors_{};
    ColorMasks masks_;
    ZeroedBuffer pixels_;
    std::vector<uint8_t> colorProfile_;
};

// Whether a picture of this size and depth may be held: every figure is worked
// out in 64 bits and compared with what the machine can give.
bool BitmapSizeAllowed(int64_t width, int64_t height, uint16_t bitsPerPixel);

}  // namespace tavlo
