/*
 * Holds the platform bitmap's pixels: Create checks depth and size before taking a zero-filled
 * buffer, loads go through ReadBmp, and both conversions walk rows through Row, the one place that
 * maps a top-based row number to bottom-up or top-down memory. Any failed creation or load leaves
 * the bitmap cleared, so Empty tells whether it holds pixels.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/bmp_reader.h"
#include "platform/file_stream.h"
#include "platform/memory_limits.h"

namespace tavlo {

namespace {

bool KnownDepth(uint16_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: return true;
        default: return false;
    }
}

uint32_t RowCount(int32_t height) {
    // Works in unsigned arithmetic, so even INT32_MIN gives 2147483648 rows without signed
    // overflow.
    return height < 0 ? 0u - uint32_t(height) : uint32_t(height);
}

}  // namespace

bool BitmapSizeAllowed(int64_t width, int64_t height, uint16_t bitsPerPixel) {
    // Negative heights mean top-down rows, so both signs are bounded; refusing INT32_MIN keeps
    // llabs in range.
    if (width <= 0 || height == 0 || width > INT32_MAX || height > INT32_MAX || height < -INT32_MAX)
        return false;
    const uint64_t stride = DibRowStride(uint64_t(width), bitsPerPixel);
    const uint64_t rows = uint64_t(std::llabs(height));
    // Dividing the limit by the rows, rather than multiplying stride by rows, cannot overflow.
    return stride <= MaxPictureBytes() / rows;
}

bool Bitmap::Create(int32_t width, int32_t height, uint16_t bitsPerPixel) {
    Clear();
    if (!KnownDepth(bitsPerPixel) || !BitmapSizeAllowed(width, height, bitsPerPixel)) return false;
    const size_t stride = size_t(DibRowStride(uint32_t(width), bitsPerPixel));
    pixels_ = ZeroedBuffer(stride * RowCount(height));
    if (pixels_.Empty()) return false;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    stride_ = stride;
    // 16 and 32 bits get the default 5-5-5 or 8-8-8 masks; 24 bits needs none.
    if (bitsPerPixel > 8 && bitsPerPixel != 24) masks_ = DefaultMasks(bitsPerPixel);
    return true;
}

void Bitmap::Clear() {
    *this = Bitmap();
}

bool Bitmap::LoadFromStream(Stream& stream) {
    if (ReadBmp(stream, *this)) return true;
    Clear();
    return false;
}

bool Bitmap::LoadFromFile(const std::string& path) {
    std::unique_ptr<FileStream> stream = FileStream::OpenRead(path);
    if (!stream) {
        Clear();
        return false;
    }
    return LoadFromStream(*stream);
}

uint8_t* Bitmap::Row(int32_t y) {
    // With height 3, row 0 lies in memory row 2; top-down pictures store rows in order.
    const size_t memoryRow = height_ > 0 ? size_t(height_ - 1 - y) : size_t(y);
    return pixels_.Data() + memoryRow * stride_;
}

const uint8_t* Bitmap::Row(int32_t y) const {
    return const_cast<Bitmap*>(this)->Row(y);
}

bool Bitmap::ConvertTo24Bits() {
    if (Empty()) return false;
    if (bitsPerPixel_ == 24) return true;
    Bitmap converted;
    if (!converted.Create(width_, height_, 24)) return false;
    const int32_t rows = int32_t(RowCount(height_));
    for (int32_t y = 0; y < rows; ++y)
        RowToBgr(Row(y), width_, bitsPerPixel_, colors_.data(), masks_, converted.Row(y));
    converted.colorProfile_ = std::move(colorProfile_);
    *this = std::move(converted);
    return true;
}

bool Bitmap::ReadPixels(BitmapInfo& info, uint8_t* bits) const {
    const BitmapInfoHeader& header = info.Header;
    const uint16_t depth = header.BitCount;
    if (Empty() || header.Width != width_ || header.Height == INT32_MIN ||
        RowCount(header.Height) != RowCount(height_))
        return false;
    // Other than 24 bits, the output must share this bitmap's palette depth, so rows copy
    // unchanged.
    if (depth != 24 && (depth != bitsPerPixel_ || depth > 8)) return false;
    const size_t stride = size_t(DibRowStride(uint32_t(width_), depth));
    const size_t used = (size_t(width_) * depth + 7) / 8;
    const int32_t rows = int32_t(RowCount(height_));
    for (int32_t y = 0; y < rows; ++y) {
        // The output's row order follows the header's sign, whatever order this bitmap stores.
        uint8_t* target = bits + size_t(header.Height > 0 ? rows - 1 - y : y) * stride;
        if (depth == 24)
            RowToBgr(Row(y), width_, bitsPerPixel_, colors_.data(), masks_, target);
        else
            std::memcpy(target, Row(y), used);
        // Padding carries nothing; whatever the source held there stays behind.
        std::memset(target + used, 0, stride - used);
    }
    if (depth <= 8) {
        info.Colors = {};
        // Copies 1 << depth entries, e.g. 16 at 4 bits; the rest stays zero.
        std::copy_n(colors_.begin(), size_t(1) << depth, info.Colors.begin());
    }
    return true;
}

}  // namespace tavlo
