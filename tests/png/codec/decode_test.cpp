// Decoding: layouts of the held picture, Adam7 pass walking, and image data
// spread over chunks or damaged in ways the corpus cannot hold.
#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "png/ancillary_chunks.h"
#include "png/codec/row_walk.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::LoadPng;
using testing::PngFileBuilder;

// One-row pictures: rows holds the filtered row bytes, and only as many held bytes as the want
// fields list are compared.
struct LayoutCase {
    const char* what;
    uint32_t width;
    uint8_t depth, colourType, interlace;
    Bytes rows;        // filtered rows as stored
    Bytes wantPixels;  // the start of the held pixel row (PNG row 0)
    Bytes wantAlpha;
};

TEST(PlacementTest, HeldLayouts) {
    // In the first case, 0b11100100 holds the 2-bit values 3, 2, 1, 0, which become 15, 10, 5, 0
    // and pack into 0xFA 0x50. The same bits in a palette file stay 3, 2, 1, 0, giving 0x32 0x10.
    // At depth 16 the low bytes (0xFF, 1, 9 and so on) are dropped. In the last case, the three
    // passes give bits 1, 1 and 0 (0x7F's top bit); held as columns 0, 1, 2, that is 101, then
    // zero padding: 0xA0.
    const LayoutCase cases[] = {
        {"2-bit grey 3 2 1 0 as 16-level indices", 4, 2, 0, 0, {0, 0b11100100}, {0xFA, 0x50}, {}},
        {"2-bit palette 3 2 1 0 as 4-bit indices", 4, 2, 3, 0, {0, 0b11100100}, {0x32, 0x10}, {}},
        {"16-bit grey keeps the high byte",
         2,
         16,
         0,
         0,
         {0, 0x12, 0xFF, 0x00, 0xFF},
         {0x12, 0x00},
         {}},
        {"truecolour is held blue, green, red", 1, 8, 2, 0, {0, 10, 20, 30}, {30, 20, 10}, {}},
        {"16-bit truecolour", 1, 16, 2, 0, {0, 10, 1, 20, 2, 30, 3}, {30, 20, 10}, {}},
        {"grey with alpha", 1, 8, 4, 0, {0, 200, 7}, {200}, {7}},
        {"16-bit grey with alpha", 1, 16, 4, 0, {0, 200, 1, 7, 9}, {200}, {7}},
        {"truecolour with alpha", 1, 8, 6, 0, {0, 1, 2, 3, 4}, {3, 2, 1}, {4}},
        {"16-bit truecolour with alpha", 1, 16, 6, 0, {0, 1, 0, 2, 0, 3, 0, 4, 0}, {3, 2, 1}, {4}},
        {"8-bit palette indices as they are", 3, 8, 3, 1, {0, 9, 0, 7, 0, 8}, {9, 8, 7}, {}},
        // Interlaced, 3 pixels wide and 1 high: column 0 from pass 0, column
        // 2 from pass 3, column 1 from pass 5; the padding bits are all set.
        {"3-wide 1-bit interlaced", 3, 1, 0, 1, {0, 0xFF, 0, 0xFF, 0, 0x7F}, {0xA0, 0, 0, 0}, {}},
    };
    for (const LayoutCase& c : cases) {
        // Height is always 1, so the held buffer's only row is PNG row 0.
        auto image = LoadPng(PngFileBuilder()
                                 .Ihdr(c.width, 1, c.depth, c.colourType, c.interlace)
                                 .Idat(c.rows)
                                 .Iend()
                                 .Build());
        ASSERT_EQ(image->ErrorCode, NoError) << c.what;
        const IhdrChunk& header = *image->Header();
        // Only the start of the row is compared. In the 1-bit case this covers the three bytes
        // after the pixels as well, which must be zero.
        EXPECT_EQ(Bytes(header.Bits, header.Bits + c.wantPixels.size()), c.wantPixels) << c.what;
        if (!c.wantAlpha.empty()) {
            EXPECT_EQ(Bytes(header.Alpha, header.Alpha + c.wantAlpha.size()), c.wantAlpha)
                << c.what;
        }
    }
}

// A 1×1 RGBA pixel of 1, 254, 100 with alpha 1. gAMA is 100000, which PNG reads as a gamma of 1.0.
TEST(PlacementTest, TruecolourGoesThroughTheGammaTableButAlphaDoesNot) {
    Bytes gamma;
    testing::AppendBigEndian32(gamma, 100000);
    auto image = LoadPng(PngFileBuilder()
                             .Ihdr(1, 1, 8, 6)
                             .Chunk("gAMA", gamma)
                             .Idat({0, 1, 254, 100, 1})
                             .Iend()
                             .Build());
    ASSERT_EQ(image->ErrorCode, NoError);
    const uint8_t* pixel = image->Header()->Bits;
    const auto& g = image->GammaTable;
    // Held blue first: g[100], g[254], g[1]. Because g[254] is 255 here, a pixel left unmapped
    // would not match.
    EXPECT_EQ(Bytes(pixel, pixel + 3), (Bytes{g[100], g[254], g[1]}));
    EXPECT_EQ(g[254], 255);
    // Alpha 1 is held unchanged.
    EXPECT_EQ(image->Header()->Alpha[0], 1);
}

// By the Adam7 start columns 0, 4, 0, 2, 0, 1, 0 with steps 8, 8, 4, 4, 2, 2, 1. For example,
// width 9 gives pass 0 columns 0 and 8, so 2.
TEST(Adam7Test, PassWidths) {
    const struct {
        uint32_t width;
        std::array<uint32_t, 7> want;
    } cases[] = {
        {1, {1, 0, 1, 0, 1, 0, 1}}, {3, {1, 0, 1, 1, 2, 1, 3}}, {5, {1, 1, 2, 1, 3, 2, 5}},
        {8, {1, 1, 2, 2, 4, 4, 8}}, {9, {2, 1, 3, 2, 5, 4, 9}},
    };
    for (const auto& c : cases) {
        for (size_t pass = 0; pass < 7; ++pass) {
            EXPECT_EQ(PassWidth(Adam7Passes[pass], c.width), c.want[pass])
                << "width " << c.width << " pass " << pass;
        }
    }
}

// Small interlaced pictures read exactly the rows of their non-empty passes:
// without the last of them the picture is incomplete.
TEST(Adam7Test, SmallPicturesReadOnlyTheirPassRows) {
    const struct {
        uint32_t width, height, rows;
    } cases[] = {{1, 1, 1}, {3, 1, 3}, {1, 4, 4}, {4, 1, 3}, {2, 2, 3}, {1, 5, 5}, {5, 1, 4}};
    for (const auto& c : cases) {
        Bytes rows;
        uint32_t rowCount = 0;
        for (const Adam7Pass& pass : Adam7Passes) {
            const uint32_t width = PassWidth(pass, c.width);
            // A pass of zero width has no rows at all, even where its start row lies inside the
            // picture.
            for (uint32_t y = pass.StartRow; width > 0 && y < c.height;
                 y += pass.RowStep, ++rowCount) {
                rows.push_back(0);
                // Each row has filter byte 0, then its pixels all set to the row's 1-based count.
                rows.insert(rows.end(), width, uint8_t(rowCount + 1));
            }
        }
        EXPECT_EQ(rowCount, c.rows) << c.width << " x " << c.height;
        auto image =
            LoadPng(PngFileBuilder().Ihdr(c.width, c.height, 8, 0, 1).Idat(rows).Iend().Build());
        EXPECT_EQ(image->ErrorCode, NoError) << c.width << " x " << c.height;
        // Dropping the last pixel byte leaves the final pass row one byte short.
        rows.resize(rows.size() - 1);
        auto shorter =
            LoadPng(PngFileBuilder().Ihdr(c.width, c.height, 8, 0, 1).Idat(rows).Iend().Build());
        EXPECT_EQ(shorter->ErrorCode, UnexpectedEndOfImage)
            << c.width << " x " << c.height << " a byte short";
    }
}

Bytes RgbRows(uint32_t width, uint32_t height) {
    Bytes rows;
    for (uint32_t y = 0; y < height; ++y) {
        // The filter byte cycles through 0 to 4, so every PNG filter type is decoded.
        rows.push_back(uint8_t(y % 5));
        for (uint32_t i = 0; i < 3 * width; ++i) rows.push_back(uint8_t(i * 7 + y * 3));
    }
    return rows;
}

// The compressed stream of 24 x 24 truecolour rows in pieces of these sizes,
// each its own "IDAT" chunk.
Bytes SplitFile(const std::vector<size_t>& pieces, bool corruptSecondCrc = false) {
    const Bytes compressed = PngFileBuilder::Deflate(RgbRows(24, 24));
    PngFileBuilder file;
    file.Ihdr(24, 24, 8, 2);
    size_t at = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // A piece is clamped to what is left of the stream, so pieces past its end become empty
        // chunks. The final chunk always takes the rest, which may also be empty; with no pieces
        // it holds the whole stream.
        const size_t size = std::min(pieces[i], compressed.size() - at);
        file.Chunk("IDAT",
                   Bytes(compressed.begin() + long(at), compressed.begin() + long(at + size)),
                   !(corruptSecondCrc && i == 1));
        at += size;
    }
    return file.Chunk("IDAT", Bytes(compressed.begin() + long(at), compressed.end()))
        .Iend()
        .Build();
}

TEST(ImageDataTest, ChunksOfAnySizeIncludingEmptyOnesDecodeAlike) {
    // The unsplit file, a single IDAT, gives the reference picture.
    const auto whole = testing::HeldPicture(*LoadPng(SplitFile({})));
    const std::vector<std::vector<size_t>> splits = {
        {0}, {1, 1, 1}, {10, 0, 0, 10, 0}, {0, 0, 0, 5, 0, 100}, {200, 0}};
    for (const auto& pieces : splits) {
        auto image = LoadPng(SplitFile(pieces));
        EXPECT_EQ(image->ErrorCode, NoError) << "pieces " << ::testing::PrintToString(pieces);
        EXPECT_EQ(testing::HeldPicture(*image), whole)
            << "pieces " << ::testing::PrintToString(pieces);
    }
}

TEST(ImageDataTest, StrictCrcChecksEveryImageDataChunk) {
    const struct {
        const char* what;
        Bytes file;
        bool strict;
        uint8_t want;
    } cases[] = {
        {"sound chunks", SplitFile({20, 20}), true, NoError},
        {"a damaged middle chunk", SplitFile({20, 20}, true), true, InvalidCrc},
        {"a damaged middle chunk, not strict", SplitFile({20, 20}, true), false, NoError},
    };
    for (const auto& c : cases) {
        PngImage image;
        image.StrictCrc = c.strict;
        MemoryReadStream stream(c.file);
        image.LoadFromStream(stream);
        EXPECT_EQ(image.ErrorCode, c.want) << c.what << ": have " << int(image.ErrorCode);
    }
    Bytes lastDamaged = SplitFile({});
    // The file ends with the IDAT's 4-byte CRC and then the 12-byte empty IEND, so 13 bytes from
    // the end is the last byte of that CRC.
    lastDamaged[lastDamaged.size() - 13] ^= 1;  // the CRC of the one "IDAT" chunk
    PngImage image;
    image.StrictCrc = true;
    MemoryReadStream stream(lastDamaged);
    image.LoadFromStream(stream);
    EXPECT_EQ(image.ErrorCode, InvalidCrc) << "the last chunk";
}

// The picture completes in the first slice of a chunk that goes on for more
// than a slice: the rest is passed over and the chunks after it still load.
TEST(ImageDataTest, DataAfterTheLastRowIsPassedOver) {
    Bytes data = PngFileBuilder::Deflate(RgbRows(24, 24));
    // 70000 bytes that are not part of the zlib stream follow it in the same chunk.
    data.resize(data.size() + 70000, 0x5A);
    auto image = LoadPng(PngFileBuilder()
                             .Ihdr(24, 24, 8, 2)
                             .Chunk("IDAT", data)
                             .Chunk("tEXt", {'k', 0, 'v'})
                             .Iend()
                             .Build());
    EXPECT_EQ(image->ErrorCode, NoError);
    // Finding the tEXt chunk shows the walk went past the rest of the IDAT data.
    EXPECT_NE(image->FindChunk("tEXt"), nullptr);
    EXPECT_EQ(testing::HeldPicture(*image), testing::HeldPicture(*LoadPng(SplitFile({}))));
}

TEST(ImageDataTest, EmptyPicturesLoadAndSaveWithoutPixels) {
    const struct {
        uint32_t width, height;
        uint8_t interlace;
        Bytes rows;
        Bytes saved;  // with the default filter set, Sub only
    } cases[] = {
        {0, 3, 0, {0, 0, 0}, {1, 1, 1}}, {4, 0, 0, {}, {}}, {0, 0, 1, {}, {}}, {0, 2, 1, {}, {}}};
    for (const auto& c : cases) {
        auto image = LoadPng(PngFileBuilder()
                                 .Ihdr(c.width, c.height, 8, 6, c.interlace)
                                 .Idat(c.rows)
                                 .Iend()
                                 .Build());
        EXPECT_EQ(image->ErrorCode, NoError) << c.width << " x " << c.height;
        const Bytes saved = testing::SavePng(*image);
        // InflatedImageData also gives empty bytes when inflating fails.
        EXPECT_EQ(testing::InflatedImageData(saved), c.saved) << c.width << " x " << c.height;
        EXPECT_EQ(LoadPng(saved)->ErrorCode, NoError) << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace tavlo
