// Encoding: what the saver writes for held pictures, and how the compressed
// stream is cut into "IDAT" chunks.
#include <gtest/gtest.h>

#include <random>

#include "codec_test_support.h"
#include "platform/memory_stream.h"
#include "png/codec/deflater.h"
#include "png/codec/idat_writer.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::LoadPng;
using testing::PngFileBuilder;
using testing::SavePng;

// Gives the data length of each IDAT chunk in file order, as split by SplitChunks; a file with no
// IDAT chunk gives an empty list, which the last test relies on.
std::vector<size_t> IdatSizes(const Bytes& png) {
    std::vector<size_t> sizes;
    for (const auto& chunk : testing::SplitChunks(png)) {
        if (chunk.Name == "IDAT") sizes.push_back(chunk.Data.size());
    }
    return sizes;
}

// One loaded picture, the saver settings to apply, and the exact inflated IDAT stream expected
// back; both rows and want are whole streams with a filter byte before each row.
struct SavedRowsCase {
    const char* what;
    uint32_t width, height;
    uint8_t depth, colourType, interlace;
    FilterSet filters;
    Bytes rows;  // as loaded, filtered with None
    Bytes want;  // as saved: filter bytes and rows
};

TEST(EncodeTest, SavedRows) {
    // Worked cases: 2-bit grey 3, 2, 1, 0 widens to the nibbles F, A, 5, 0, each value times 5,
    // while 2-bit palette indices stay 3, 2, 1, 0. With Sub, rows 7 7 7 and 1 2 3 become 7 0 0 and
    // 1 1 1. Interlaced 2 x 2 with Up puts pixel 5 in pass 0, 6 in pass 5 and the row 7 8 in pass
    // 6; each is its pass's first row, so its bytes are left as they are.
    const SavedRowsCase cases[] = {
        {"truecolour back in red, green, blue order",
         1,
         1,
         8,
         2,
         0,
         kFilterNone,
         {0, 10, 20, 30},
         {0, 10, 20, 30}},
        {"16-bit samples get a zero low byte",
         1,
         1,
         16,
         2,
         0,
         kFilterNone,
         {0, 10, 1, 20, 2, 30, 3},
         {0, 0x0A, 0, 0x14, 0, 0x1E, 0}},
        {"16-bit grey with alpha", 1, 1, 16, 4, 0, kFilterNone, {0, 9, 9, 7, 7}, {0, 9, 0, 7, 0}},
        {"2-bit grey is written at 4 bits",
         4,
         1,
         2,
         0,
         0,
         kFilterNone,
         {0, 0b11100100},
         {0, 0xFA, 0x50}},
        {"2-bit palette is written at 4 bits",
         4,
         1,
         2,
         3,
         0,
         kFilterNone,
         {0, 0b11100100},
         {0, 0x32, 0x10}},
        {"the default filter set writes Sub",
         3,
         2,
         8,
         0,
         0,
         kFilterSub,
         {0, 7, 7, 7, 0, 1, 2, 3},
         {1, 7, 0, 0, 1, 1, 1, 1}},
        {"an empty filter set writes None",
         3,
         2,
         8,
         0,
         0,
         0,
         {0, 7, 7, 7, 0, 1, 2, 3},
         {0, 7, 7, 7, 0, 1, 2, 3}},
        // Passes 0, 3 and 5 of a 3 x 1 picture; the others are empty and write nothing.
        {"3-wide 1-bit interlaced",
         3,
         1,
         1,
         0,
         1,
         kFilterNone,
         {0, 0b10100000},
         {0, 0x80, 0, 0x80, 0, 0}},
        {"every pass row filtered against zeros",
         2,
         2,
         8,
         0,
         1,
         kFilterUp,
         {0, 5, 6, 0, 7, 8},
         {2, 5, 2, 6, 2, 7, 8}},
    };
    for (const SavedRowsCase& c : cases) {
        // A 16-entry all-zero palette is given to every case so that the palette cases load, and
        // the load is asserted to succeed for the others too.
        auto image = LoadPng(PngFileBuilder()
                                 .Ihdr(c.width, c.height, c.depth, c.colourType)
                                 .Chunk("PLTE", Bytes(48, 0))
                                 .Idat(c.rows)
                                 .Iend()
                                 .Build());
        ASSERT_EQ(image->ErrorCode, NoError) << c.what;
        // Filters and interlace are changed after loading, so the same held picture is saved with
        // each case's settings.
        image->Filters = c.filters;
        image->InterlaceMethod = c.interlace;
        const Bytes saved = SavePng(*image);
        EXPECT_EQ(testing::InflatedImageData(saved), c.want) << c.what;
        // Loading the saved file again must hold the same picture as the first load, so widening
        // the depth and zeroing the low bytes lose no held sample.
        EXPECT_EQ(testing::HeldPicture(*LoadPng(saved)), testing::HeldPicture(*image)) << c.what;
    }
}

TEST(EncodeTest, GammaOneMakesSample254Come255) {
    Bytes gamma;
    // gAMA stores gamma times 100000, so this is a gamma of 1.
    testing::AppendBigEndian32(gamma, 100000);
    auto image = LoadPng(PngFileBuilder()
                             .Ihdr(1, 1, 8, 2)
                             .Chunk("gAMA", gamma)
                             .Idat({0, 254, 255, 0})
                             .Iend()
                             .Build());
    ASSERT_EQ(image->ErrorCode, NoError);
    image->Filters = kFilterNone;
    // Only the green sample changes: 254 is saved as 255, while 255 and 0 stay as they are.
    EXPECT_EQ(testing::InflatedImageData(SavePng(*image)), (Bytes{0, 255, 255, 0}));
}

// A picture of noise stored uncompressed: its stream is the row bytes plus a
// little framing, well over one chunk.
TEST(EncodeTest, LongStreamsAreCutIntoFullChunks) {
    // A fixed seed keeps the noise, and so the chunk sizes, the same on every run.
    std::mt19937 random(3);
    Bytes rows;
    for (int y = 0; y < 300; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 300; ++x) rows.push_back(uint8_t(random()));
    }
    auto image = LoadPng(PngFileBuilder().Ihdr(300, 300, 8, 0).Idat(rows).Iend().Build());
    image->Filters = kFilterNone;
    // Level 0 stores the 90300 row bytes with framing only, so the stream needs one full
    // 65535-byte chunk and a shorter second one.
    image->CompressionLevel = 0;
    const Bytes saved = SavePng(*image);
    const std::vector<size_t> sizes = IdatSizes(saved);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], 65535u);
    EXPECT_GT(sizes[1], 0u);
    EXPECT_EQ(testing::InflatedImageData(saved), rows);
}

// Streams that fill their last buffer exactly end there: no empty chunk follows.
TEST(EncodeTest, NoEmptyChunkAfterAnExactFit) {
    // At level 0 each stream is its count plus framing, so across 150 successive counts some
    // lengths land on a multiple of 100, which the last check demands.
    constexpr uint32_t chunkSize = 100;
    int exactFits = 0;
    for (uint32_t count = 250; count < 400; ++count) {
        const Bytes data(count, 0x41);
        MemoryStream stream;
        IdatWriter writer(&stream, chunkSize);
        ZlibDeflater deflater(writer, 0);
        ASSERT_TRUE(deflater.Started());
        deflater.Feed(data.data(), count);
        deflater.Finish();
        writer.Finish();
        // The size the writer reports must match the bytes that reached the stream.
        EXPECT_EQ(writer.Size(), stream.Bytes().size()) << "count " << count;
        // The signature goes in front only so that SplitChunks can read the writer's chunks as a
        // file.
        Bytes png(PngSignature, PngSignature + 8);
        png.insert(png.end(), stream.Bytes().begin(), stream.Bytes().end());
        const std::vector<size_t> sizes = IdatSizes(png);
        size_t total = 0;
        // Every chunk must be non-empty and all but the last exactly chunkSize, so an exact fit
        // shows as a full last chunk, not as an empty one after it.
        for (size_t i = 0; i < sizes.size(); ++i) {
            total += sizes[i];
            ASSERT_GT(sizes[i], 0u) << "count " << count;
            if (i + 1 < sizes.size()) {
                ASSERT_EQ(sizes[i], chunkSize) << "count " << count;
            }
        }
        // total is the whole compressed stream length.
        exactFits += total % chunkSize == 0;
    }
    EXPECT_GT(exactFits, 0) << "no stream filled its last chunk exactly";
}

TEST(EncodeTest, StreamsStartWithTheDeflateHeaderAtEveryLevel) {
    auto image =
        LoadPng(PngFileBuilder().Ihdr(1, 1, 8, 0).Idat(testing::kTinyGreyRows).Iend().Build());
    // Levels beyond 9, up to 255, must still give a stream. 0x78 is the zlib header byte for
    // deflate with a 32K window, and the tiny picture fits in one IDAT chunk.
    for (int level : {0, 1, 6, 9, 10, 255}) {
        image->CompressionLevel = uint8_t(level);
        const Bytes saved = SavePng(*image);
        const Bytes data = testing::JoinedChunkData(saved, "IDAT");
        ASSERT_FALSE(data.empty()) << "level " << level;
        EXPECT_EQ(data[0], 0x78) << "level " << level;
        EXPECT_EQ(IdatSizes(saved).size(), 1u) << "level " << level;
    }
    image->CompressionLevel = 200;
    const Bytes clamped = SavePng(*image);
    image->CompressionLevel = 9;
    EXPECT_EQ(clamped, SavePng(*image)) << "levels above 9 are taken as 9";
}

TEST(EncodeTest, PictureWithoutItsPixelsWritesNoImageData) {
    auto image = LoadPng(PngFileBuilder()
                             .Ihdr(2, 2, 8, 2)
                             .Idat({0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6})
                             .Iend()
                             .Build());
    ASSERT_EQ(image->ErrorCode, NoError);
    // With the pixel buffer freed, the saver writes no IDAT chunk at all rather than an empty one.
    image->Header()->FreeImageBuffer();
    EXPECT_TRUE(IdatSizes(SavePng(*image)).empty());
}

}  // namespace
}  // namespace tavlo
