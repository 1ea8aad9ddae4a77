#include <gtest/gtest.h>

#include "platform/painted_canvas.h"
#include "png/ancillary_chunks.h"
#include "png/chunk_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {
namespace {

template <typename Kind>
Kind& AddChunk(PngImage& image, const char* name) {
    return *static_cast<Kind*>(CreateChunk(image, reinterpret_cast<const uint8_t*>(name)));
}

IhdrChunk& AddHeader(PngImage& image, uint32_t width, uint32_t height, uint8_t depth,
                     uint8_t colourType) {
    IhdrChunk& header = AddChunk<IhdrChunk>(image, "IHDR");
    header.Width = width;
    header.Height = height;
    header.BitDepth = depth;
    header.ColourType = colourType;
    EXPECT_TRUE(header.CreateImageBuffer());
    return header;
}

// Picture row r; the held rows are bottom-up.
uint8_t* PictureRow(IhdrChunk& header, uint32_t r) {
    return header.Bits + size_t(header.Height - 1 - r) * header.RowStride;
}

// A palette picture whose palette entry i is grey 10 × i and whose
// transparency chunk gives the alphas in order.
IhdrChunk& AddPaletteWithAlpha(PngImage& image, uint32_t width, uint8_t depth,
                               std::initializer_list<uint8_t> alphas, uint32_t entryCount) {
    IhdrChunk& header = AddHeader(image, width, 1, depth, 3);
    PlteChunk& palette = AddChunk<PlteChunk>(image, "PLTE");
    palette.EntryCount = entryCount;
    for (uint32_t i = 0; i < entryCount; ++i) {
        header.BitmapInfo.Colors[i] = {uint8_t(10 * i), uint8_t(10 * i), uint8_t(10 * i), 0};
    }
    TrnsChunk& transparency = AddChunk<TrnsChunk>(image, "tRNS");
    transparency.AlphaTable.fill(255);
    std::copy(alphas.begin(), alphas.end(), transparency.AlphaTable.begin());
    transparency.SingleTransparent = false;
    return header;
}

Canvas FilledCanvas(int width, int height, uint32_t rgb) {
    return test::PaintedCanvas(width, height, [rgb](int, int) { return rgb; });
}

TEST(DrawTransparentTest, BlendsEveryChannelWithTheIntegerFormula) {
    struct Case {
        uint8_t source, destination, alpha, want;
    };
    const Case cases[] = {
        {200, 100, 128, 150},  // (200 × 128 + 127 × 100 + 255) >> 8
        {0, 255, 255, 0},     {255, 0, 255, 255}, {77, 13, 255, 77},  {77, 13, 0, 13},
        {0, 255, 0, 255},     {255, 0, 0, 0},     {255, 255, 1, 255}, {10, 250, 200, 62},
    };
    for (const Case& c : cases) {
        PngImage image;
        IhdrChunk& header = AddHeader(image, 1, 1, 8, 6);
        uint8_t* pixel = PictureRow(header, 0);
        pixel[0] = pixel[1] = pixel[2] = c.source;
        header.Alpha[0] = c.alpha;
        uint32_t d = c.destination;
        Canvas canvas = FilledCanvas(1, 1, d << 16 | d << 8 | d);
        image.DrawTransparent(canvas, 0, 0, 1);
        uint32_t w = c.want;
        EXPECT_EQ(canvas.Pixel(0, 0), w << 16 | w << 8 | w)
            << "source " << int(c.source) << " destination " << int(c.destination) << " alpha "
            << int(c.alpha);
        EXPECT_EQ(canvas.Row(0)[3], 255) << "the fourth byte is left alone";
    }
}

TEST(DrawTransparentTest, TruecolourKeepsChannelsApartAndRowsInOrder) {
    PngImage image;
    IhdrChunk& header = AddHeader(image, 2, 2, 8, 6);
    // Row 0: a blue-green-red pixel fully opaque and one fully transparent; row 1 half.
    const uint8_t top[6] = {10, 20, 30, 99, 99, 99};
    const uint8_t bottom[6] = {200, 200, 200, 0, 0, 0};
    std::copy(top, top + 6, PictureRow(header, 0));
    std::copy(bottom, bottom + 6, PictureRow(header, 1));
    const uint8_t alpha[4] = {255, 0, 128, 128};
    std::copy(alpha, alpha + 4, header.Alpha);
    Canvas canvas = FilledCanvas(2, 2, 0x646464);
    image.DrawTransparent(canvas, 0, 0, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x1E140Au);
    EXPECT_EQ(canvas.Pixel(1, 0), 0x646464u);
    EXPECT_EQ(canvas.Pixel(0, 1), 0x969696u);
    EXPECT_EQ(canvas.Pixel(1, 1), 0x323232u);
}

TEST(DrawTransparentTest, GreyWithAlphaUsesTheSampleAsColour) {
    PngImage image;
    IhdrChunk& header = AddHeader(image, 1, 1, 8, 4);
    header.BitmapInfo.Colors[90] = {1, 2, 3, 0};  // not consulted
    PictureRow(header, 0)[0] = 90;
    header.Alpha[0] = 255;
    Canvas canvas = FilledCanvas(1, 1, 0);
    image.DrawTransparent(canvas, 0, 0, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x5A5A5Au);
}

TEST(DrawTransparentTest, OneBitPaletteBlendsExactlyItsWidth) {
    PngImage image;
    IhdrChunk& header = AddPaletteWithAlpha(image, 3, 1, {255, 0}, 2);
    PictureRow(header, 0)[0] = 0b10111111;  // indices 1, 0, 1; the padding bits are set
    Canvas canvas = FilledCanvas(5, 1, 0x808080);
    image.DrawTransparent(canvas, 1, 0, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x808080u);
    EXPECT_EQ(canvas.Pixel(1, 0), 0x808080u) << "index 1 has alpha 0";
    EXPECT_EQ(canvas.Pixel(2, 0), 0u) << "index 0 is opaque black";
    EXPECT_EQ(canvas.Pixel(3, 0), 0x808080u);
    EXPECT_EQ(canvas.Pixel(4, 0), 0x808080u) << "right of the picture";
}

TEST(DrawTransparentTest, PaletteIndicesByDepth) {
    struct Case {
        uint8_t depth;
        uint8_t firstByte;
        uint8_t index;  // of pixel 1
    };
    // Pixel 1 of each row: the second bit, the low nibble, the second byte.
    const Case cases[] = {{1, 0b01000000, 1}, {2, 0x03, 3}, {4, 0x0C, 12}, {8, 0x00, 7}};
    for (const Case& c : cases) {
        PngImage image;
        IhdrChunk& header = AddPaletteWithAlpha(image, 2, c.depth, {255}, 16);
        PictureRow(header, 0)[0] = c.firstByte;
        PictureRow(header, 0)[1] = 7;
        Canvas canvas = FilledCanvas(2, 1, 0);
        image.DrawTransparent(canvas, 0, 0, 1);
        uint32_t grey = 10 * c.index;
        EXPECT_EQ(canvas.Pixel(1, 0), grey << 16 | grey << 8 | grey) << "depth " << int(c.depth);
    }
}

TEST(DrawTransparentTest, IndexBeyondThePaletteBlendsAsBlack) {
    PngImage image;
    IhdrChunk& header = AddPaletteWithAlpha(image, 1, 8, {255, 255, 255, 128}, 3);
    header.BitmapInfo.Colors[3] = {250, 250, 250, 0};
    PictureRow(header, 0)[0] = 3;
    Canvas canvas = FilledCanvas(1, 1, 0xC8C8C8);
    image.DrawTransparent(canvas, 0, 0, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x646464u);  // (0 × 128 + 127 × 200 + 255) >> 8 = 100
}

TEST(DrawTransparentTest, ClipsToTheCanvas) {
    PngImage image;
    IhdrChunk& header = AddHeader(image, 3, 3, 8, 6);
    for (uint32_t r = 0; r < 3; ++r) std::fill_n(PictureRow(header, r), 9, uint8_t(40 * (r + 1)));
    std::fill_n(header.Alpha, 9, uint8_t(255));
    Canvas canvas = FilledCanvas(2, 2, 0x010101);
    image.DrawTransparent(canvas, -1, -1, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x505050u) << "picture row 1";
    EXPECT_EQ(canvas.Pixel(1, 1), 0x787878u) << "picture row 2";
}

TEST(DrawTest, ShowsHeldColoursOpaqueAndIgnoresAlpha) {
    PngImage image;
    IhdrChunk& header = AddHeader(image, 2, 2, 8, 6);
    PictureRow(header, 0)[0] = 0x11;  // blue of the top-left pixel
    PictureRow(header, 1)[5] = 0x77;  // red of the bottom-right pixel
    Canvas canvas = FilledCanvas(4, 4, 0xABCDEF);
    image.Draw(canvas, 1, 1);
    EXPECT_EQ(canvas.Pixel(1, 1), 0x000011u);
    EXPECT_EQ(canvas.Pixel(2, 2), 0x770000u);
    EXPECT_EQ(canvas.Pixel(0, 0), 0xABCDEFu);
    EXPECT_EQ(canvas.Pixel(3, 3), 0xABCDEFu);
}

TEST(DrawTest, PaletteWithSingleTransparentColourIsDrawnOpaqueByDrawTransparent) {
    PngImage image;
    IhdrChunk& header = AddPaletteWithAlpha(image, 2, 4, {0}, 2);
    static_cast<TrnsChunk*>(image.FindChunk("tRNS"))->SingleTransparent = true;
    PictureRow(header, 0)[0] = 0x01;  // indices 0 and 1
    Canvas canvas = FilledCanvas(2, 1, 0xFFFFFF);
    image.DrawTransparent(canvas, 0, 0, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), 0u);
    EXPECT_EQ(canvas.Pixel(1, 0), 0x0A0A0Au);
}

TEST(DrawTest, ImageWithoutHeaderDrawsNothing) {
    PngImage image;
    Canvas canvas = FilledCanvas(2, 2, 0x123456);
    image.Draw(canvas, 0, 0);
    image.DrawTransparent(canvas, 0, 0, 1);
    EXPECT_EQ(canvas.Pixel(1, 1), 0x123456u);
}

}  // namespace
}  // namespace tavlo
