/*
 * Tests how ConvertFromBitmap turns a Bitmap into a PngImage. The bitmap's bits a pixel choose a
 * palette picture at 1, 4 and 8 bits, and 8-bit truecolour at 16, 24 and 32 bits. The tests check
 * the header, the chunk list, and a save and reload that must give back the same bits and colour
 * table. They also check that alpha is dropped, that a top-down bitmap ends up held bottom-up,
 * that a failed load is replaced, and that pictures too large for a header or over
 * Limits.PictureBytes are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/memory_stream.h"
#include "png/ancillary_chunks.h"
#include "png/ihdr_chunk.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"

namespace tavlo {
namespace {

using Bytes = std::vector<uint8_t>;

// A 3 x 2 bitmap whose bytes are all 0x5A, with a grey colour table.
Bitmap Picture(uint16_t bitsPerPixel, int32_t height = 2) {
    Bitmap bitmap;
    EXPECT_TRUE(bitmap.Create(3, height, bitsPerPixel));
    // Fills the first two rows' worth of bytes whatever the height.
    for (size_t i = 0; i < bitmap.Stride() * 2; ++i) bitmap.Bits()[i] = 0x5A;
    for (int i = 0; i < 256; ++i)
        bitmap.Colors()[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return bitmap;
}

struct ConversionCase {
    uint16_t bitsPerPixel;
    uint8_t colourType;
    uint8_t bitDepth;
    uint32_t paletteEntries;  // 0: no palette chunk
};

class ConvertFromBitmapTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertFromBitmapTest, DepthChoosesPaletteOrTruecolour) {
    const ConversionCase& c = GetParam();
    PngImage image;
    image.ConvertFromBitmap(Picture(c.bitsPerPixel));
    EXPECT_EQ(image.ErrorCode, NoError);
    const IhdrChunk* header = image.Header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Width, 3u);
    EXPECT_EQ(header->Height, 2u);
    EXPECT_EQ(header->ColourType, c.colourType);
    EXPECT_EQ(header->BitDepth, c.bitDepth);
    EXPECT_EQ(header->InterlaceMethod, 0);
    ASSERT_NE(header->Bits, nullptr);
    // A palette depth puts PLTE between IHDR and IDAT.
    const std::vector<std::string> want =
        c.paletteEntries ? std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}
                         : std::vector<std::string>{"IHDR", "IDAT", "IEND"};
    EXPECT_EQ(testing::ChunkNames(image), want);

    // Saved and read back, the picture is the same, palette entries and all.
    MemoryStream saved;
    image.SaveToStream(saved);
    for (const auto& chunk : testing::SplitChunks(saved.Bytes())) {
        if (chunk.Name == "PLTE") {
            // Three bytes an entry: at 4 bits, 16 entries give 48 bytes.
            EXPECT_EQ(chunk.Data.size(), 3 * c.paletteEntries);
        }
    }
    PngImage reloaded;
    MemoryReadStream stream(saved.Bytes());
    ASSERT_TRUE(reloaded.LoadFromStream(stream));
    const IhdrChunk* again = reloaded.Header();
    ASSERT_NE(again, nullptr);
    // The held rows cover RowStride × Height bytes, padding included.
    const size_t bytes = header->RowStride * header->Height;
    EXPECT_EQ(Bytes(again->Bits, again->Bits + bytes), Bytes(header->Bits, header->Bits + bytes));
    EXPECT_EQ(again->BitmapInfo.Colors, header->BitmapInfo.Colors);
}

INSTANTIATE_TEST_SUITE_P(Depths, ConvertFromBitmapTest,
                         ::testing::Values(ConversionCase{1, 3, 1, 2}, ConversionCase{4, 3, 4, 16},
                                           ConversionCase{8, 3, 8, 256},
                                           ConversionCase{16, 2, 8, 0}, ConversionCase{24, 2, 8, 0},
                                           ConversionCase{32, 2, 8, 0}));

TEST(ConvertFromBitmapPixelsTest, ThirtyTwoBitsLoseAlpha) {
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(1, 1, 32));
    const uint8_t pixel[4] = {10, 20, 30, 99};  // blue, green, red, alpha
    std::copy(pixel, pixel + 4, bitmap.Bits());
    PngImage image;
    image.ConvertFromBitmap(bitmap);
    const IhdrChunk* header = image.Header();
    ASSERT_NE(header, nullptr);
    // The held pixel keeps the bitmap's blue, green, red order, and the alpha byte 99 is gone.
    EXPECT_EQ(Bytes(header->Bits, header->Bits + 3), (Bytes{10, 20, 30}));
    EXPECT_EQ(header->Alpha, nullptr);
    EXPECT_EQ(image.FindChunk("tRNS"), nullptr);
    // Nothing of the alpha is kept: no alpha plane, no tRNS, and a transparency kind of 0.
    EXPECT_EQ(image.TransparencyKind(), 0);
}

TEST(ConvertFromBitmapPixelsTest, EightBitsKeepEveryEntry) {
    Bitmap bitmap = Picture(8);
    bitmap.Colors()[255] = {1, 2, 3, 0};
    PngImage image;
    image.ConvertFromBitmap(bitmap);
    const auto* palette = static_cast<const PlteChunk*>(image.FindChunk("PLTE"));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->EntryCount, 256u);
    // Entry 255 was set to 1, 2, 3, and PaletteEntry packs its first byte lowest.
    EXPECT_EQ(palette->PaletteEntry(255), 0x030201u);
    EXPECT_EQ(image.Header()->Bits[0], 0x5A);
}

TEST(ConvertFromBitmapPixelsTest, TopDownBitmapKeepsItsOrientation) {
    Bitmap bitmap;
    // A negative height makes the bitmap top-down, so Row(0) is the top row.
    ASSERT_TRUE(bitmap.Create(1, -2, 24));
    // In the bitmap's blue, green, red order, byte 2 is red and byte 0 is blue.
    bitmap.Row(0)[2] = 0xFF;  // top pixel red
    bitmap.Row(1)[0] = 0xFF;  // bottom pixel blue
    PngImage image;
    image.ConvertFromBitmap(bitmap);
    const IhdrChunk* header = image.Header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Height, 2u);
    // Held bottom-up: the top row is the last in memory.
    EXPECT_EQ(Bytes(header->Bits + header->RowStride, header->Bits + header->RowStride + 3),
              (Bytes{0, 0, 0xFF}));
    EXPECT_EQ(Bytes(header->Bits, header->Bits + 3), (Bytes{0xFF, 0, 0}));
}

TEST(ConvertFromBitmapPixelsTest, ReplacesAFailedLoadAndKeepsTheSettings) {
    PngImage image;
    const Bytes notPng = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryReadStream stream(notPng);
    // Nine bytes that are not a PNG leave an error for the conversion to clear.
    image.LoadFromStream(stream);
    ASSERT_NE(image.ErrorCode, NoError);
    image.InterlaceMethod = 1;
    image.Filters = kFilterPaeth;
    image.GammaTable[5] = 77;
    image.ConvertFromBitmap(Picture(24));
    EXPECT_EQ(image.ErrorCode, NoError);
    EXPECT_EQ(image.InterlaceMethod, 1);
    EXPECT_EQ(image.Filters, kFilterPaeth);
    // The gamma table is expected back at identity, entry 5 holding 5, while interlace and filters
    // keep the values set above.
    EXPECT_EQ(image.GammaTable[5], 5);
    EXPECT_EQ(image.FindChunk("gAMA"), nullptr);
}

TEST(ConvertFromBitmapPixelsTest, PictureWiderThanAPngHeaderAllowsIsRefused) {
    // Saved, such a picture would be a PNG file that no load here accepts.
    for (const auto& [width, height] : {std::pair{65536, 1}, std::pair{1, -65536}}) {
        Bitmap bitmap;
        ASSERT_TRUE(bitmap.Create(width, height, 1));
        PngImage image;
        image.ConvertFromBitmap(bitmap);
        EXPECT_EQ(image.ErrorCode, SizeExceedsRange) << width << " x " << height;
    }
}

TEST(ConvertFromBitmapPixelsTest, PictureOverTheImagesLimitIsRefused) {
    struct Case {
        uint16_t bitsPerPixel;
        uint64_t limit;
        bool refused;
    };
    // Three pixels take a row of 4 bytes at 8 bits, 12 at 24 bits; two rows.
    const Case cases[] = {{8, 8, false}, {8, 7, true}, {24, 24, false}, {24, 23, true}};
    for (const Case& c : cases) {
        PngImage image;
        image.Limits.PictureBytes = c.limit;
        image.ConvertFromBitmap(Picture(c.bitsPerPixel));
        EXPECT_EQ(image.ErrorCode, c.refused ? SizeExceedsRange : NoError)
            << c.bitsPerPixel << " bits, limit " << c.limit;
        ASSERT_NE(image.Header(), nullptr);
        // A refused picture still has its header, but no bits.
        EXPECT_EQ(image.Header()->Bits == nullptr, c.refused);
    }
}

}  // namespace
}  // namespace tavlo
