/*
 * Turns one row of the held picture into PNG's raw row bytes, with one function pair chosen per
 * colour type and encoded bit depth. The held row is a bottom-up section row, with truecolour
 * pixels stored as three bytes in the reverse of PNG's sample order. Alpha, where there is any,
 * comes from a separate alpha row of one byte per pixel. Templated layouts walk columns from a
 * first column in steps, so one body serves whole rows and Adam7 pass rows. SelectGatherRow and
 * SelectGatherPassRow look the pair up in one table, and both return null for the same pairs.
 */
#include "png/held/gather.h"

#include <cstring>

#include "png/codec/row_walk.h"
#include "png/idat_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// Layouts of whole bytes: grey (G1 at depth 8, G4, G7, G8) and truecolour
// (G5, G6, G9, G10); SampleBytes 2 writes every held byte v as v, 0. Columns
// run from firstColumn in steps of columnStep, so one body serves whole rows
// (0, 1) and pass rows.
template <int SampleBytes, bool WithAlpha>
void GatherGrey(const IdatChunk& chunk, const uint8_t* pixelRow, uint8_t* destination,
                const uint8_t* alphaRow, uint32_t firstColumn, uint32_t columnStep) {
    // For example, grey with alpha at two bytes a sample gives 4 bytes per pixel: v, 0, a, 0.
    constexpr int pixelBytes = SampleBytes * (WithAlpha ? 2 : 1);
    // The held grey row has one byte per pixel, so column x is simply pixelRow[x]; only the
    // destination advances by whole pixels.
    for (uint32_t x = firstColumn; x < chunk.Width; x += columnStep, destination += pixelBytes) {
        destination[0] = pixelRow[x];
        if constexpr (SampleBytes == 2) destination[1] = 0;
        if constexpr (WithAlpha) destination[SampleBytes] = alphaRow[x];
        if constexpr (WithAlpha && SampleBytes == 2) destination[3] = 0;
    }
}

template <int SampleBytes, bool WithAlpha>
void GatherColour(const IdatChunk& chunk, const uint8_t* pixelRow, uint8_t* destination,
                  const uint8_t* alphaRow, uint32_t firstColumn, uint32_t columnStep) {
    constexpr int pixelBytes = SampleBytes * (WithAlpha ? 4 : 3);
    const uint8_t* inverseGamma = chunk.Owner->InverseGammaTable.data();
    // Held truecolour pixels take three bytes each, so column x starts at byte 3 * x.
    const uint8_t* pixel = pixelRow + 3 * firstColumn;
    const uint32_t pixelStep = 3 * columnStep;
    for (uint32_t x = firstColumn; x < chunk.Width; x += columnStep) {
        // The held pixel's third byte becomes PNG's first sample and its first byte the last;
        // every colour sample goes through the inverse gamma table, and alpha does not.
        destination[0] = inverseGamma[pixel[2]];
        destination[SampleBytes] = inverseGamma[pixel[1]];
        destination[2 * SampleBytes] = inverseGamma[pixel[0]];
        if constexpr (WithAlpha) destination[3 * SampleBytes] = alphaRow[x];
        if constexpr (SampleBytes == 2) {
            // With two-byte samples the held value is the high byte, so the low bytes at the odd
            // offsets are zeroed.
            destination[1] = destination[3] = destination[5] = 0;
            if constexpr (WithAlpha) destination[7] = 0;
        }
        destination += pixelBytes;
        pixel += pixelStep;
    }
}

// Pass rows of 1 or 4 bits per pixel: both sides are packed from the most
// significant bit; the padding bits at the end stay 0.
template <int Bits>
void GatherPacked(const IdatChunk& chunk, const uint8_t* pixelRow, uint8_t* destination,
                  const uint8_t*, uint32_t firstColumn, uint32_t columnStep) {
    // A mask of 1 for 1-bit pixels and 0x0F for 4-bit ones.
    constexpr unsigned mask = (1u << Bits) - 1;
    // The destination is cleared first because pixels are OR'd in; this also leaves the padding
    // bits of the last byte at 0.
    if (chunk.RowLength > 0) std::memset(destination, 0, chunk.RowLength);
    uint32_t destinationBit = 0;
    for (uint32_t x = firstColumn; x < chunk.Width; x += columnStep, destinationBit += Bits) {
        const uint64_t heldBit = uint64_t(x) * Bits;
        // Pixel x starts x * Bits bits into the held row; for example, with Bits 4 and x 3 the bit
        // is 12, the byte is 1 and the shift is 8 - 4 - 4 = 0, giving the low nibble.
        const unsigned value = (pixelRow[heldBit / 8] >> (8 - Bits - heldBit % 8)) & mask;
        // Pass pixels are packed one after another from bit 0 of the destination, whatever their
        // column in the held row.
        destination[destinationBit / 8] |= uint8_t(value << (8 - Bits - destinationBit % 8));
    }
}

// Whole rows of 1, 4 and 8 bits per pixel are packed alike in the section and in PNG.
void GatherCopy(const IdatChunk& chunk, const uint8_t* pixelRow, uint8_t* destination,
                const uint8_t*) {
    // The alpha row is ignored: none of the types copied this way has alpha.
    if (chunk.RowLength > 0) std::memcpy(destination, pixelRow, chunk.RowLength);
}

using Layout = void (*)(const IdatChunk&, const uint8_t*, uint8_t*, const uint8_t*, uint32_t,
                        uint32_t);

// Adapts a column-walking layout to the whole-row signature by starting at column 0 with a step of
// 1.
template <Layout Gather>
void GatherWholeRow(const IdatChunk& chunk, const uint8_t* pixelRow, uint8_t* destination,
                    const uint8_t* alphaRow) {
    Gather(chunk, pixelRow, destination, alphaRow, 0, 1);
}

template <Layout Gather>
void GatherPass(const IdatChunk& chunk, int pass, const uint8_t* pixelRow, uint8_t* destination,
                const uint8_t* alphaRow) {
    // The pass indexes Adam7Passes directly without a range check, so it must be a valid pass
    // number.
    const Adam7Pass& p = Adam7Passes[size_t(pass)];
    Gather(chunk, pixelRow, destination, alphaRow, p.StartColumn, p.ColumnStep);
}

// One row of the selection table: the pair it matches and the two procedures used for it.
struct Gathering {
    uint8_t ColourType;
    uint8_t BitDepth;
    GatherRowProc Row;
    GatherPassRowProc PassRow;
};

// Palette pictures of depth 16 are not PNG ones; they are written like 16-bit grey.
constexpr Gathering kGatherings[] = {
    {0, 1, GatherCopy, GatherPass<GatherPacked<1>>},
    {3, 1, GatherCopy, GatherPass<GatherPacked<1>>},
    {0, 4, GatherCopy, GatherPass<GatherPacked<4>>},
    {3, 4, GatherCopy, GatherPass<GatherPacked<4>>},
    {0, 8, GatherCopy, GatherPass<GatherGrey<1, false>>},
    {3, 8, GatherCopy, GatherPass<GatherGrey<1, false>>},
    {0, 16, GatherWholeRow<GatherGrey<2, false>>, GatherPass<GatherGrey<2, false>>},
    {3, 16, GatherWholeRow<GatherGrey<2, false>>, GatherPass<GatherGrey<2, false>>},
    {2, 8, GatherWholeRow<GatherColour<1, false>>, GatherPass<GatherColour<1, false>>},
    {2, 16, GatherWholeRow<GatherColour<2, false>>, GatherPass<GatherColour<2, false>>},
    {4, 8, GatherWholeRow<GatherGrey<1, true>>, GatherPass<GatherGrey<1, true>>},
    {4, 16, GatherWholeRow<GatherGrey<2, true>>, GatherPass<GatherGrey<2, true>>},
    {6, 8, GatherWholeRow<GatherColour<1, true>>, GatherPass<GatherColour<1, true>>},
    {6, 16, GatherWholeRow<GatherColour<2, true>>, GatherPass<GatherColour<2, true>>},
};

// A linear search that returns the first entry matching both fields; a pair absent from the table,
// such as truecolour at depth 4, gives null.
const Gathering* FindGathering(uint8_t colourType, uint8_t bitDepth) {
    for (const Gathering& g : kGatherings) {
        if (g.ColourType == colourType && g.BitDepth == bitDepth) return &g;
    }
    return nullptr;
}

}  // namespace

GatherRowProc SelectGatherRow(uint8_t colourType, uint8_t bitDepth) {
    const Gathering* g = FindGathering(colourType, bitDepth);
    return g ? g->Row : nullptr;
}

GatherPassRowProc SelectGatherPassRow(uint8_t colourType, uint8_t bitDepth) {
    const Gathering* g = FindGathering(colourType, bitDepth);
    return g ? g->PassRow : nullptr;
}

}  // namespace tavlo
