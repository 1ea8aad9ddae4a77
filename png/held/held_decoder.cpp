/*
 * Prepares a grey palette for grey pictures held as indices, and decodes the compressed rows into
 * the held picture by pairing a RowDecoder with PlaceHeldRow.
 */
#include "png/held/held_decoder.h"

#include "png/codec/row_decoder.h"
#include "png/held/placement.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

void FillGreyPalette(IhdrChunk& header, const uint8_t gammaTable[256]) {
    if (header.ColourType != 0 && header.ColourType != 4) return;
    const uint32_t bitsPerPixel = SectionBitsPerPixel(header.ColourType, header.BitDepth);
    // Only layouts of 1 to 8 bits per pixel are held as palette indices; other depths keep the
    // palette as it is.
    if (bitsPerPixel == 0 || bitsPerPixel > 8) return;
    const uint32_t levels = 1u << bitsPerPixel;
    for (uint32_t i = 0; i < levels; ++i) {
        // Spreads the indices evenly over 0 to 255 before applying gamma; at 4 bits, index 1 reads
        // gammaTable[17].
        const uint8_t level = gammaTable[i * 255 / (levels - 1)];
        header.BitmapInfo.Colors[i] = {level, level, level, 0};
    }
}

bool DecodeHeldPicture(IdatChunk& chunk, uint8_t interlaceMethod, FilteredRowSource& source) {
    const IhdrChunk& header = *chunk.Owner->Header();
    RowDecoder rows(chunk.Width, chunk.Height,
                    PixelFormat{header.ColourType, header.BitDepth, interlaceMethod});
    // When the rows cannot be reserved, nothing is placed.
    if (!rows.Reserve()) return false;
    // A source that ends early stops the loop without an error, so a truncated picture still
    // returns true.
    while (rows.Next(source)) {
        PlaceHeldRow(chunk, interlaceMethod, rows.Pass(), rows.PictureRow(), rows.Row(),
                     rows.RowBytes());
    }
    return true;
}

}  // namespace tavlo
