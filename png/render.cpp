#include <algorithm>

#include "platform/canvas.h"
#include "png/ancillary_chunks.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

struct SourcePixel {
    uint8_t Blue;
    uint8_t Green;
    uint8_t Red;
    uint8_t Alpha;
};

// Where the colour and alpha of every pixel of a picture with alpha come from.
struct BlendSource {
    const IhdrChunk& Header;
    const TrnsChunk* Transparency;
    const PlteChunk* Palette;

    SourcePixel Pixel(const uint8_t* row, uint32_t rowIndex, uint32_t column) const {
        uint8_t alpha = Header.Alpha ? Header.Alpha[size_t(rowIndex) * Header.Width + column] : 255;
        if (Header.BitmapInfo.Header.BitCount == 24) {
            const uint8_t* pixel = row + 3 * size_t(column);
            return {pixel[0], pixel[1], pixel[2], alpha};
        }
        // Grey with alpha holds the grey level itself, not an index.
        if (Header.ColourType == 4) return {row[column], row[column], row[column], alpha};
        return PalettePixel(PaletteIndex(row, column));
    }

    uint8_t PaletteIndex(const uint8_t* row, uint32_t column) const {
        switch (Header.BitDepth) {
            case 1: return (row[column / 8] >> (7 - column % 8)) & 1;
            case 2:
            case 4:  // 2-bit pictures are held at 4 bits per pixel
                return column % 2 == 0 ? row[column / 2] >> 4 : row[column / 2] & 0x0F;
            default: return row[column];
        }
    }

    SourcePixel PalettePixel(uint8_t index) const {
        uint32_t colour = Palette ? Palette->PaletteEntry(index) : 0;
        uint8_t alpha = Transparency ? Transparency->AlphaTable[index] : 255;
        return {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), alpha};
    }
};

// Exactly the source at alpha 255 and exactly the destination at alpha 0.
uint8_t Blend(uint8_t source, uint8_t destination, uint8_t alpha) {
    return uint8_t((source * alpha + (255 - alpha) * destination + 255) >> 8);
}

}  // namespace

void PngImage::Draw(Canvas& canvas, int x, int y) const {
    const IhdrChunk* header = Header();
    if (!header) return;
    BlitDib(canvas, x, y, header->BitmapInfo, header->Bits);
}

void PngImage::DrawTransparent(Canvas& canvas, int x, int y, uint32_t /*colour*/) const {
    const IhdrChunk* header = Header();
    if (!header || !header->Bits) return;
    if (TransparencyKind() != 2) return Draw(canvas, x, y);
    BlendSource source{*header, dynamic_cast<const TrnsChunk*>(FindChunk("tRNS")),
                       dynamic_cast<const PlteChunk*>(FindChunk("PLTE"))};
    // Only the part of the picture that lands on the canvas is blended.
    int64_t firstColumn = std::max<int64_t>(0, -int64_t(x));
    int64_t lastColumn = std::min<int64_t>(header->Width, int64_t(canvas.Width()) - x);
    int64_t firstRow = std::max<int64_t>(0, -int64_t(y));
    int64_t lastRow = std::min<int64_t>(header->Height, int64_t(canvas.Height()) - y);
    for (int64_t r = firstRow; r < lastRow; ++r) {
        // Rows are held bottom-up: picture row r is stored Height - 1 - r rows from the start.
        const uint8_t* row = header->Bits + size_t(header->Height - 1 - r) * header->RowStride;
        uint8_t* target = canvas.Row(int(y + r)) + 4 * size_t(x + firstColumn);
        for (int64_t c = firstColumn; c < lastColumn; ++c, target += 4) {
            SourcePixel pixel = source.Pixel(row, uint32_t(r), uint32_t(c));
            target[0] = Blend(pixel.Blue, target[0], pixel.Alpha);
            target[1] = Blend(pixel.Green, target[1], pixel.Alpha);
            target[2] = Blend(pixel.Red, target[2], pixel.Alpha);
        }
    }
}

}  // namespace tavlo
