/*
 * Walks the held picture pass by pass and row by row. Each row is gathered straight into the
 * encoder's raw row buffer, and EncodeRow then filters and compresses it.
 */
#include "png/held/held_encoder.h"

#include "png/codec/pixel_format.h"
#include "png/codec/row_encoder.h"
#include "png/codec/row_walk.h"
#include "png/held/gather.h"
#include "png/held/held_picture.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

void EncodeHeldPicture(IdatChunk& chunk, uint8_t interlaceMethod, RowEncoder& encoder) {
    const IhdrChunk& header = *chunk.Owner->Header();
    // 2-bit pictures are held at 4 bits per pixel, so the gatherers are chosen for depth 4.
    const uint8_t depth = EncodedBitDepth(header.BitDepth);
    // These are not checked for null: CanEncode guarantees the row procedure, and the pass
    // procedure comes from the same table entry.
    const GatherRowProc gatherRow = SelectGatherRow(header.ColourType, depth);
    const GatherPassRowProc gatherPassRow = SelectGatherPassRow(header.ColourType, depth);
    for (int pass = 0; pass < PassCount(interlaceMethod); ++pass) {
        const Adam7Pass& p = PassOf(interlaceMethod, pass);
        // RowLength is overwritten for each pass, so after the call it holds the last pass's row
        // length, not the whole picture's.
        chunk.RowLength =
            uint32_t(PixelFormat{header.ColourType, depth}.RowBytes(PassWidth(p, chunk.Width)));
        // An empty Adam7 pass writes nothing at all, not even filter bytes;
        // every row of a whole picture has its filter byte, empty or not.
        if (interlaceMethod == 1 && chunk.RowLength == 0) continue;
        encoder.StartPass(chunk.RowLength);
        const uint32_t rows = PassHeight(p, chunk.Height);
        for (uint32_t k = 0; k < rows; ++k) {
            // The row is fetched by its picture row (0 on top); HeldPixelRow deals with the
            // section's bottom-up order.
            const uint32_t y = p.StartRow + k * p.RowStep;
            const uint8_t* pixelRow = HeldPixelRow(header, y);
            const uint8_t* alphaRow = HeldAlphaRow(header, y);
            if (interlaceMethod == 1) {
                gatherPassRow(chunk, pass, pixelRow, encoder.RawRow(), alphaRow);
            } else {
                gatherRow(chunk, pixelRow, encoder.RawRow(), alphaRow);
            }
            encoder.EncodeRow();
        }
    }
}

}  // namespace tavlo
