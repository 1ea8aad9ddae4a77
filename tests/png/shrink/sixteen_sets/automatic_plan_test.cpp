#include "png/shrink/sixteen_sets/automatic_plan.h"

#include <gtest/gtest.h>

#include "platform/memory_stream.h"
#include "png/codec/same_picture.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/search_pictures.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::Pattern;
using testing::PatternMaker;
using testing::PngFileBuilder;

// A truecolour picture with every kind of ancillary chunk around its image
// data, "tRNS" among them.
Bytes DecoratedPicture(Pattern fill) {
    constexpr uint32_t kWidth = 40, kHeight = 24;
    PatternMaker maker(fill, kWidth * 3, 11);
    Bytes rows;
    for (uint32_t y = 0; y < kHeight; ++y) {
        rows.push_back(0);
        for (uint8_t value : maker.Row(y)) rows.push_back(value);
    }
    return PngFileBuilder()
        .Ihdr(kWidth, kHeight, 8, 2)
        .Chunk("gAMA", {0, 0, 0xB1, 0x8F})
        .Chunk("tRNS", {0, 1, 0, 2, 0, 3})
        .Chunk("tEXt", {'k', 0, 'v'})
        .Idat(rows)
        .Chunk("tIME", {0x07, 0xE8, 1, 2, 3, 4, 5})
        .Iend()
        .Build();
}

TEST(ApplyAutomaticModePlanTest, StripsReordersAndSettlesOnTheBestTrialAtLevelNine) {
    for (Pattern fill : {Pattern::Mixed, Pattern::FourBands, Pattern::Flat}) {
        const Bytes file = DecoratedPicture(fill);
        PngImage image, reference;
        ASSERT_TRUE(testing::LoadPicture(image, file));
        ASSERT_TRUE(testing::LoadPicture(reference, file));
        // Whatever the user had chosen before does not count.
        image.InterlaceMethod = 1;
        image.CompressionLevel = 2;
        std::vector<int> progress;

        const FilterSet chosen =
            ApplyAutomaticModePlan(image, [&](int index) { progress.push_back(index); });

        EXPECT_EQ(testing::ChunkNames(image),
                  (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));
        StripChunks(reference);
        EXPECT_EQ(int(chosen), int(TrialFilters(PlainFilterSearch(reference)))) << int(fill);
        EXPECT_EQ(int(image.Filters), int(chosen));
        EXPECT_EQ(image.CompressionLevel, 9);
        EXPECT_EQ(image.InterlaceMethod, 0);
        EXPECT_EQ(progress.size(), size_t(kTrialCount));
    }
}

// An "eXIf" that turns the picture a quarter, with a camera make beside it;
// and the orientation alone, as stripping leaves it.
const Bytes kTurnedExif = {'M',  'M',  0, 42, 0, 0, 0, 8, 0,   2,            //
                           0x01, 0x0F, 0, 2,  0, 0, 0, 4, 'C', 'a', 'm', 0,  //
                           0x01, 0x12, 0, 3,  0, 0, 0, 1, 0,   6,   0,   0,  //
                           0,    0,    0, 0};
const Bytes kOnlyTurned = {'M',  'M',  0, 42, 0, 0, 0, 8, 0, 1,  //
                           0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};

// What the samples mean stays, before the palette and the image data, and
// the picture stays grey or colour as it was: a grey profile stays with a
// grey picture. Camera data goes, the orientation stays, but only that of
// the first "eXIf" before the image data, the one readers apply. The window's
// load passes "cHRM" over; the plan puts it back where readers apply it.
TEST(ApplyAutomaticModePlanTest, KeepsWhatTheSamplesMeanInAnOrderPngAllows) {
    using Names = std::vector<std::string>;
    const Bytes profile = {'p', 0, 0, 0x78, 0x9C, 3, 0, 0, 0, 0, 1};
    Bytes upright = kTurnedExif;
    upright[8 + 2 + 12 + 9] = 1;
    const Bytes greyRows = {0, 1, 2, 3, 4, 0, 5, 6, 7, 8};
    const struct {
        const char* Name;
        Bytes File;
        Names Want;
    } cases[] = {
        {"grey with its profile",
         PngFileBuilder()
             .Ihdr(4, 2, 8, 0)
             .Chunk("cHRM", Bytes(32, 1))
             .Chunk("iCCP", profile)
             .Chunk("tEXt", {'k', 0, 'v'})
             .Chunk("cLLI", Bytes(8, 2))
             .Chunk("eXIf", kTurnedExif)
             .Idat(greyRows)
             .Chunk("sRGB", {0})  // out of place: readers ignore it
             .Iend()
             .Build(),
         {"IHDR", "cHRM", "iCCP", "cLLI", "eXIf", "IDAT", "IEND"}},
        {"an eXIf after the image data",
         PngFileBuilder().Ihdr(4, 2, 8, 0).Idat(greyRows).Chunk("eXIf", kTurnedExif).Iend().Build(),
         {"IHDR", "IDAT", "IEND"}},
        {"an eXIf before and one after the image data",
         PngFileBuilder()
             .Ihdr(4, 2, 8, 0)
             .Chunk("eXIf", kTurnedExif)
             .Idat(greyRows)
             .Chunk("eXIf", kTurnedExif)
             .Iend()
             .Build(),
         {"IHDR", "eXIf", "IDAT", "IEND"}},
        {"an upright eXIf before a turned one",
         PngFileBuilder()
             .Ihdr(4, 2, 8, 0)
             .Chunk("eXIf", upright)
             .Chunk("eXIf", kTurnedExif)
             .Idat(greyRows)
             .Iend()
             .Build(),
         {"IHDR", "IDAT", "IEND"}},
        {"palette with its colour space",
         PngFileBuilder()
             .Ihdr(4, 2, 8, 3)
             .Chunk("sRGB", {0})
             .Chunk("cICP", {1, 13, 0, 1})
             .Chunk("mDCV", Bytes(24, 3))
             .Chunk("PLTE", {0, 0, 0, 9, 9, 9})
             .Chunk("tRNS", {0})
             .Chunk("cHRM", Bytes(32, 1))  // out of place: readers ignore it
             .Chunk("iCCP", profile)       // so also this one
             .Idat({0, 0, 1, 0, 1, 0, 1, 0, 1, 0})
             .Iend()
             .Build(),
         {"IHDR", "sRGB", "cICP", "mDCV", "PLTE", "tRNS", "IDAT", "IEND"}},
    };
    for (const auto& c : cases) {
        PngImage image;
        ASSERT_TRUE(testing::LoadPicture(image, c.File)) << c.Name;
        ApplyAutomaticModePlan(image);
        MemoryStream written;
        image.SaveToStream(written);
        Names names;
        for (const testing::RawChunk& chunk : testing::SplitChunks(written.Bytes())) {
            names.push_back(chunk.Name);
            if (chunk.Name == "eXIf") {
                EXPECT_EQ(chunk.Data, kOnlyTurned) << c.Name;
            }
        }
        EXPECT_EQ(names, c.Want) << c.Name;
        EXPECT_EQ(written.Bytes()[8 + 8 + 9], c.File[8 + 8 + 9]) << c.Name << ": colour type";
        MemoryReadStream original(c.File), rewritten(written.Bytes());
        EXPECT_EQ(ComparePictureFiles(original, rewritten), PictureMatch::Same) << c.Name;
    }
}

}  // namespace
}  // namespace tavlo
