#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tavlo {

namespace {

// The columns or rows [first, last) of a block of length count placed at
// offset that land inside [0, limit).
struct Span {
    int first;
    int last;
    bool Empty() const { return first >= last; }
};

Span ClipSpan(int offset, int count, int limit) {
    int64_t first = std::max<int64_t>(0, -int64_t(offset));
    int64_t last = std::min<int64_t>(count, int64_t(limit) - offset);
    return {int(first), int(std::max(first, last))};
}

void PutPixel(uint8_t* target, uint8_t blue, uint8_t green, uint8_t red) {
    target[0] = blue;
    target[1] = green;
    target[2] = red;
    target[3] = 255;
}

void PutColour(uint8_t* target, const RgbQuad& colour) {
    PutPixel(target, colour.Blue, colour.Green, colour.Red);
}

uint8_t PaletteIndex(const uint8_t* row, int column, uint16_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1: return (row[column / 8] >> (7 - column % 8)) & 1;
        case 4: return column % 2 == 0 ? row[column / 2] >> 4 : row[column / 2] & 0x0F;
        default: return row[column];
    }
}

void BlitRow(uint8_t* target, const uint8_t* source, Span columns, const BitmapInfo& info) {
    uint16_t bitsPerPixel = info.Header.BitCount;
    for (int column = columns.first; column < columns.last; ++column, target += 4) {
        if (bitsPerPixel == 24) {
            const uint8_t* pixel = source + 3 * size_t(column);
            PutPixel(target, pixel[0], pixel[1], pixel[2]);
        } else {
            PutColour(target, info.Colors[PaletteIndex(source, column, bitsPerPixel)]);
        }
    }
}

}  // namespace

void Canvas::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    pixels_ = ZeroedBuffer(size_t(width) * size_t(height) * 4);
    bool empty = pixels_.Empty();
    width_ = empty ? 0 : width;
    height_ = empty ? 0 : height;
    for (size_t i = 3; i < pixels_.Size(); i += 4) pixels_.Data()[i] = 255;
}

uint32_t Canvas::Pixel(int x, int y) const {
    const uint8_t* pixel = Row(y) + 4 * size_t(x);
    return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

void Canvas::FillPattern(const Canvas& tile) {
    if (tile.Width() == 0 || tile.Height() == 0) return;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* source = tile.Row(y % tile.Height());
        uint8_t* target = Row(y);
        for (int x = 0; x < width_; x += tile.Width()) {
            int count = std::min(tile.Width(), width_ - x);
            std::memcpy(target + 4 * size_t(x), source, 4 * size_t(count));
        }
    }
}

void BlitDib(Canvas& target, int x, int y, const BitmapInfo& info, const uint8_t* bits) {
    uint16_t bitsPerPixel = info.Header.BitCount;
    bool known = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24;
    if (!known || bits == nullptr) return;
    int width = info.Header.Width;
    int height = std::abs(info.Header.Height);
    bool bottomUp = info.Header.Height > 0;
    size_t stride = DibRowStride(uint64_t(std::max(width, 0)), bitsPerPixel);
    Span columns = ClipSpan(x, width, target.Width());
    Span rows = ClipSpan(y, height, target.Height());
    if (columns.Empty() || rows.Empty()) return;
    for (int row = rows.first; row < rows.last; ++row) {
        size_t storedRow = bottomUp ? size_t(height - 1 - row) : size_t(row);
        uint8_t* to = target.Row(y + row) + 4 * size_t(x + columns.first);
        BlitRow(to, bits + storedRow * stride, columns, info);
    }
}

}  // namespace tavlo
