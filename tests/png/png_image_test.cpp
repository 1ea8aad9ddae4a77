#include "png/png_image.h"

#include <gtest/gtest.h>

#include "platform/memory_limits.h"
#include "platform/memory_stream.h"
#include "png/ancillary_chunks.h"
#include "png/ihdr_chunk.h"
#include "png_file_builder.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::PngFileBuilder;

TEST(PngImageTest, NewImageDefaultsAndClearKeepsSettings) {
    PngImage image;
    EXPECT_TRUE(image.Chunks.empty());
    EXPECT_EQ(image.Width(), 0u);
    EXPECT_EQ(image.Height(), 0u);
    uint32_t rowBytes = 1, bytesPerPixel = 1;
    image.RowGeometry(rowBytes, bytesPerPixel);
    EXPECT_EQ(rowBytes, 0u);
    EXPECT_EQ(bytesPerPixel, 0u);
    EXPECT_EQ(image.Filters, kFilterSub);
    EXPECT_EQ(image.CompressionLevel, 7);
    EXPECT_EQ(image.InterlaceMethod, 0);
    EXPECT_EQ(image.IdatBufferSize, 65535u);
    EXPECT_EQ(image.Limits.PictureBytes, MaxPictureBytes());
    EXPECT_EQ(image.Limits.ChunkBytes, 0x7FFFFFFFu);
    EXPECT_EQ(image.Limits.ChunkCount, 100000u);

    image.Filters = kFilterPaeth;
    image.CompressionLevel = 2;
    image.GammaTable[5] = 0;
    image.Clear();
    EXPECT_EQ(image.GammaTable[5], 5);
    EXPECT_EQ(image.InverseGammaTable[200], 200);
    EXPECT_EQ(image.Filters, kFilterPaeth);
    EXPECT_EQ(image.CompressionLevel, 2);
}

TEST(PngImageTest, RowBytes) {
    struct Case {
        uint32_t width;
        uint8_t colourType, depth;
        uint32_t want;
    };
    const Case cases[] = {
        {3, 0, 1, 1}, {10, 2, 16, 60}, {5, 3, 4, 3}, {7, 4, 8, 14}, {2, 6, 16, 16}, {9, 1, 8, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((PixelFormat{c.colourType, c.depth}).RowBytes(c.width), c.want)
            << "width " << c.width << " type " << int(c.colourType) << " depth " << int(c.depth);
    }
}

TEST(PngImageTest, RowGeometryBytesPerPixel) {
    struct Case {
        uint8_t colourType, depth;
        uint32_t want;
    };
    const Case cases[] = {{3, 1, 1},  {3, 8, 1},  {0, 16, 2}, {0, 4, 1},
                          {2, 16, 6}, {6, 16, 8}, {4, 8, 2}};
    for (const Case& c : cases) {
        PngImage image;
        Bytes file = PngFileBuilder().Ihdr(4, 1, c.depth, c.colourType).Build();
        MemoryReadStream stream(file);
        image.LoadFromStream(stream);
        uint32_t rowBytes = 0, bytesPerPixel = 0;
        image.RowGeometry(rowBytes, bytesPerPixel);
        EXPECT_EQ(bytesPerPixel, c.want)
            << "type " << int(c.colourType) << " depth " << int(c.depth);
    }
}

TEST(PngImageTest, ImageBufferLayout) {
    struct Case {
        uint32_t width;
        uint8_t depth, colourType;
        uint16_t bitsPerPixel;
        uint32_t stride;
        bool alpha;
    };
    const Case cases[] = {
        {1, 8, 2, 24, 4, false},  {3, 1, 0, 1, 4, false}, {33, 1, 0, 1, 8, false},
        {5, 16, 6, 24, 16, true}, {5, 2, 0, 4, 4, false}, {5, 8, 4, 8, 8, true},
    };
    for (const Case& c : cases) {
        PngImage image;
        Bytes file = PngFileBuilder().Ihdr(c.width, 2, c.depth, c.colourType).Build();
        MemoryReadStream stream(file);
        image.LoadFromStream(stream);
        const IhdrChunk* header = image.Header();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->BitmapInfo.Header.BitCount, c.bitsPerPixel) << "width " << c.width;
        EXPECT_EQ(header->RowStride, c.stride) << "width " << c.width;
        EXPECT_EQ(header->Alpha != nullptr, c.alpha) << "width " << c.width;
        EXPECT_NE(header->Bits, nullptr);
    }
}

TEST(PngImageTest, FindChunkIsCaseSensitiveAndFindsTheFirst) {
    Bytes file = PngFileBuilder()
                     .Ihdr(1, 1, 8, 0)
                     .Idat(testing::kTinyGreyRows)
                     .Chunk("tEXt", {'a', 0, '1'})
                     .Chunk("tEXt", {'b', 0, '2'})
                     .Iend()
                     .Build();
    PngImage image;
    MemoryReadStream stream(file);
    ASSERT_TRUE(image.LoadFromStream(stream));
    Chunk* text = image.FindChunk("tEXt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Data[0], 'a');
    EXPECT_EQ(image.FindChunk("TEXT"), nullptr);
}

TEST(PngImageTest, SavingAnEmptyImageWritesTheSignatureOnly) {
    PngImage image;
    MemoryStream stream;
    image.SaveToStream(stream);
    EXPECT_EQ(stream.Bytes(), Bytes(PngSignature, PngSignature + 8));
}

// A file of nothing but empty chunks took minutes and a gigabyte of chunk
// objects; far more chunks than any real file holds are refused instead.
// Every chunk read counts, skipped ones too; the image data chunks that the
// decoder reads itself do not.
TEST(PngImageTest, RefusesMoreChunksThanTheLimit) {
    struct Case {
        uint32_t limit;
        bool refused;
    };
    // Header, image data in two chunks, five unknown chunks, a dropped
    // "cHRM" and the end: nine chunks read.
    const Case cases[] = {{9, false}, {8, true}, {1, true}, {0, true}};
    const Bytes data = PngFileBuilder::Deflate(testing::kTinyGreyRows);
    PngFileBuilder builder;
    builder.Ihdr(1, 1, 8, 0)
        .Chunk("IDAT", Bytes(data.begin(), data.begin() + 2))  // the zlib header alone
        .Chunk("IDAT", Bytes(data.begin() + 2, data.end()));
    for (int i = 0; i < 5; ++i) builder.Chunk("zzZz", {});
    const Bytes file = builder.Chunk("cHRM", Bytes(32, 0)).Iend().Build();
    for (const Case& c : cases) {
        PngImage image;
        image.Limits.ChunkCount = c.limit;
        MemoryReadStream stream(file);
        EXPECT_EQ(image.LoadFromStream(stream), !c.refused) << "limit " << c.limit;
        EXPECT_EQ(image.ErrorCode, c.refused ? SizeExceedsRange : NoError) << "limit " << c.limit;
    }
}

// The held palette went through the gamma tables. The saved file must show
// the same colours: its "gAMA" stands ahead of the palette again, where
// readers apply it, so every held colour reads back as it was.
TEST(PngImageTest, SavedPaletteReadsBackAsHeldUnderGamma) {
    const Bytes gammaOne = {0x00, 0x01, 0x86, 0xA0};
    const Bytes palette = {0x00, 0x00, 0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xFF, 0xFF, 0xFF};
    const Bytes file = PngFileBuilder()
                           .Ihdr(4, 1, 2, 3)
                           .Chunk("gAMA", gammaOne)
                           .Chunk("PLTE", palette)
                           .Idat({0, 0x1B})  // indices 0, 1, 2, 3
                           .Iend()
                           .Build();
    PngImage image;
    MemoryReadStream input(file);
    ASSERT_TRUE(image.LoadFromStream(input));
    MemoryStream saved;
    image.SaveToStream(saved);
    PngImage reloaded;
    MemoryReadStream output(saved.Bytes());
    ASSERT_TRUE(reloaded.LoadFromStream(output));

    const auto* held = static_cast<const PlteChunk*>(image.FindChunk("PLTE"));
    const auto* readBack = static_cast<const PlteChunk*>(reloaded.FindChunk("PLTE"));
    ASSERT_TRUE(held && readBack);
    EXPECT_NE(held->PaletteEntry(1), 0x204060u);  // the gamma tables changed it
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(readBack->PaletteEntry(i), held->PaletteEntry(i)) << i;
}

}  // namespace
}  // namespace tavlo
