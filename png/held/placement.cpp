#include "png/held/placement.h"

#include <cstring>

#include "png/codec/row_walk.h"
#include "png/held/held_picture.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// Layouts of whole bytes: grey (L1 at depth 8, L4, L7, L8) and truecolour
// (L5, L6, L9, L10). SampleBytes is 2 for 16-bit pictures, whose low bytes
// are dropped. Columns run from firstColumn in steps of columnStep, so one
// body serves whole rows (0, 1) and pass rows.
template <int SampleBytes, bool WithAlpha>
void PlaceGrey(const IdatChunk& chunk, const uint8_t* source, uint8_t* pixelRow, uint8_t* alphaRow,
               uint32_t firstColumn, uint32_t columnStep) {
    constexpr int pixelBytes = SampleBytes * (WithAlpha ? 2 : 1);
    for (uint32_t x = firstColumn; x < chunk.Width; x += columnStep, source += pixelBytes) {
        pixelRow[x] = source[0];
        if constexpr (WithAlpha) alphaRow[x] = source[SampleBytes];
    }
}

template <int SampleBytes, bool WithAlpha>
void PlaceColour(const IdatChunk& chunk, const uint8_t* source, uint8_t* pixelRow,
                 uint8_t* alphaRow, uint32_t firstColumn, uint32_t columnStep) {
    constexpr int pixelBytes = SampleBytes * (WithAlpha ? 4 : 3);
    const uint8_t* gamma = chunk.Owner->GammaTable.data();
    uint8_t* pixel = pixelRow + 3 * firstColumn;
    const uint32_t pixelStep = 3 * columnStep;
    for (uint32_t x = firstColumn; x < chunk.Width; x += columnStep) {
        const uint8_t red = source[0], green = source[SampleBytes], blue = source[2 * SampleBytes];
        pixel[0] = gamma[blue];
        pixel[1] = gamma[green];
        pixel[2] = gamma[red];
        if constexpr (WithAlpha) alphaRow[x] = source[3 * SampleBytes];
        source += pixelBytes;
        pixel += pixelStep;
    }
}

// Sub-byte pixels: Depth bits each in the source, packed from the most
// significant bit; held at HeldBits bits. 2-bit grey is held as 5 * s, an
// index into the 16-level grey palette that ends at white.
template <int Depth, int HeldBits, int Scale>
void PlacePacked(const IdatChunk& chunk, const uint8_t* source, uint8_t* pixelRow, uint8_t*,
                 uint32_t firstColumn, uint32_t columnStep) {
    constexpr unsigned mask = (1u << Depth) - 1;
    uint32_t sourceBit = 0;
    for (uint32_t x = firstColumn; x < chunk.Width; x += columnStep, sourceBit += Depth) {
        const unsigned shift = 8 - Depth - sourceBit % 8;
        const unsigned value = ((source[sourceBit / 8] >> shift) & mask) * Scale;
        const uint64_t heldBit = uint64_t(x) * HeldBits;
        pixelRow[heldBit / 8] |= uint8_t(value << (8 - HeldBits - heldBit % 8));
    }
}

// Whole rows of 1, 4 and 8 bits per pixel are packed alike in PNG and in the
// section.
void PlaceCopy(const IdatChunk& chunk, const uint8_t* source, uint8_t* pixelRow, uint8_t*) {
    if (chunk.RowLength > 0) std::memcpy(pixelRow, source, chunk.RowLength);
}

// Whole 2-bit rows: every source byte becomes two held bytes, padding samples
// included; they land in the unused end of the section row.
template <int Scale>
void PlaceTwoBitRow(const IdatChunk& chunk, const uint8_t* source, uint8_t* pixelRow, uint8_t*) {
    for (uint32_t i = 0; i < chunk.RowLength; ++i) {
        const unsigned s = source[i];
        pixelRow[2 * i] = uint8_t((s >> 6) * Scale << 4 | ((s >> 4) & 3) * Scale);
        pixelRow[2 * i + 1] = uint8_t(((s >> 2) & 3) * Scale << 4 | (s & 3) * Scale);
    }
}

using Layout = void (*)(const IdatChunk&, const uint8_t*, uint8_t*, uint8_t*, uint32_t, uint32_t);

template <Layout Place>
void PlaceWholeRow(const IdatChunk& chunk, const uint8_t* source, uint8_t* pixelRow,
                   uint8_t* alphaRow) {
    Place(chunk, source, pixelRow, alphaRow, 0, 1);
}

template <Layout Place>
void PlacePass(const IdatChunk& chunk, int pass, const uint8_t* source, uint8_t* pixelRow,
               uint8_t* alphaRow) {
    const Adam7Pass& p = Adam7Passes[size_t(pass)];
    Place(chunk, source, pixelRow, alphaRow, p.StartColumn, p.ColumnStep);
}

struct Placement {
    uint8_t ColourType;
    uint8_t BitDepth;
    PlaceRowProc Row;
    PlacePassRowProc PassRow;
};

// Palette pictures of depth 16 are not PNG ones; they are held like 16-bit grey.
constexpr Placement kPlacements[] = {
    {0, 1, PlaceCopy, PlacePass<PlacePacked<1, 1, 1>>},
    {3, 1, PlaceCopy, PlacePass<PlacePacked<1, 1, 1>>},
    {0, 2, PlaceTwoBitRow<5>, PlacePass<PlacePacked<2, 4, 5>>},
    {3, 2, PlaceTwoBitRow<1>, PlacePass<PlacePacked<2, 4, 1>>},
    {0, 4, PlaceCopy, PlacePass<PlacePacked<4, 4, 1>>},
    {3, 4, PlaceCopy, PlacePass<PlacePacked<4, 4, 1>>},
    {0, 8, PlaceCopy, PlacePass<PlaceGrey<1, false>>},
    {3, 8, PlaceCopy, PlacePass<PlaceGrey<1, false>>},
    {0, 16, PlaceWholeRow<PlaceGrey<2, false>>, PlacePass<PlaceGrey<2, false>>},
    {3, 16, PlaceWholeRow<PlaceGrey<2, false>>, PlacePass<PlaceGrey<2, false>>},
    {2, 8, PlaceWholeRow<PlaceColour<1, false>>, PlacePass<PlaceColour<1, false>>},
    {2, 16, PlaceWholeRow<PlaceColour<2, false>>, PlacePass<PlaceColour<2, false>>},
    {4, 8, PlaceWholeRow<PlaceGrey<1, true>>, PlacePass<PlaceGrey<1, true>>},
    {4, 16, PlaceWholeRow<PlaceGrey<2, true>>, PlacePass<PlaceGrey<2, true>>},
    {6, 8, PlaceWholeRow<PlaceColour<1, true>>, PlacePass<PlaceColour<1, true>>},
    {6, 16, PlaceWholeRow<PlaceColour<2, true>>, PlacePass<PlaceColour<2, true>>},
};

const Placement* FindPlacement(uint8_t colourType, uint8_t bitDepth) {
    for (const Placement& p : kPlacements) {
        if (p.ColourType == colourType && p.BitDepth == bitDepth) return &p;
    }
    return nullptr;
}

}  // namespace

PlaceRowProc SelectPlaceRow(uint8_t colourType, uint8_t bitDepth) {
    const Placement* p = FindPlacement(colourType, bitDepth);
    return p ? p->Row : nullptr;
}

PlacePassRowProc SelectPlacePassRow(uint8_t colourType, uint8_t bitDepth) {
    const Placement* p = FindPlacement(colourType, bitDepth);
    return p ? p->PassRow : nullptr;
}

void PlaceHeldRow(IdatChunk& chunk, uint8_t interlaceMethod, int pass, uint32_t y,
                  const uint8_t* row, uint32_t rowBytes) {
    const IhdrChunk& header = *chunk.Owner->Header();
    uint8_t* pixelRow = HeldPixelRow(header, y);
    uint8_t* alphaRow = HeldAlphaRow(header, y);
    chunk.RowLength = rowBytes;
    if (interlaceMethod == 1) {
        SelectPlacePassRow(header.ColourType, header.BitDepth)(chunk, pass, row, pixelRow,
                                                               alphaRow);
    } else {
        SelectPlaceRow(header.ColourType, header.BitDepth)(chunk, row, pixelRow, alphaRow);
    }
}

}  // namespace tavlo
