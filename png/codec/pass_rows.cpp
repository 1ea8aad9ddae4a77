#include "png/codec/pass_rows.h"

#include <cstring>

namespace tavlo {

namespace {

// Copies pixel `from` of one row to pixel `to` of another, at any depth.
void CopyPixel(const uint8_t* source, uint64_t from, uint8_t* destination, uint64_t to,
               uint32_t bits) {
    if (bits >= 8) {
        std::memcpy(destination + to * (bits / 8), source + from * (bits / 8), bits / 8);
        return;
    }
    const uint32_t mask = (1u << bits) - 1;
    const uint32_t fromShift = 8 - bits - uint32_t(from * bits % 8);
    const uint32_t toShift = 8 - bits - uint32_t(to * bits % 8);
    const uint32_t value = (source[from * bits / 8] >> fromShift) & mask;
    uint8_t& byte = destination[to * bits / 8];
    byte = uint8_t((byte & ~(mask << toShift)) | (value << toShift));
}

}  // namespace

void ExtractPassRow(const uint8_t* pictureRow, const Adam7Pass& pass, uint32_t width,
                    uint32_t bitsPerPixel, uint8_t* passRow) {
    if (width == 0) return;
    if (bitsPerPixel < 8) passRow[(uint64_t(width) * bitsPerPixel - 1) / 8] = 0;
    for (uint32_t x = 0; x < width; ++x) {
        CopyPixel(pictureRow, pass.StartColumn + uint64_t(x) * pass.ColumnStep, passRow, x,
                  bitsPerPixel);
    }
}

void PlacePassRow(const uint8_t* passRow, const Adam7Pass& pass, uint32_t width,
                  uint32_t bitsPerPixel, uint8_t* pictureRow) {
    for (uint32_t x = 0; x < width; ++x) {
        CopyPixel(passRow, x, pictureRow, pass.StartColumn + uint64_t(x) * pass.ColumnStep,
                  bitsPerPixel);
    }
}

uint64_t FilteredBytes(const RawFormat& format, uint8_t interlaceMethod) {
    uint64_t bytes = 0;
    for (int pass = 0; pass < PassCount(interlaceMethod); ++pass) {
        const Adam7Pass& p = PassOf(interlaceMethod, pass);
        const uint32_t width = PassWidth(p, format.Width);
        if (width > 0) {
            bytes += (format.Pixels().RowBytes(width) + 1) * PassHeight(p, format.Height);
        }
    }
    return bytes;
}

}  // namespace tavlo
