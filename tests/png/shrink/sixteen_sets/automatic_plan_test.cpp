#include "png/shrink/sixteen_sets/automatic_plan.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavlo
