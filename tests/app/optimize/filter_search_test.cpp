/*
 * Tests the pieces of the filter search. StripChunks must keep only the exact critical chunks.
 * Each trial index must map to a filter set. FilterSearch must pick the same trial as
 * PlainFilterSearch on pictures that mix smooth and noisy areas, report every trial index in
 * order, and leave the image at compression level 1, not interlaced, with all four filters.
 */
#include "app/optimize/filter_search.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/memory_stream.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::PngFileBuilder;

std::vector<std::string> NamesOf(const PngImage& image) {
    std::vector<std::string> names;
    for (const auto& chunk : image.Chunks) names.push_back(chunk->Name);
    return names;
}

void Load(PngImage& image, const Bytes& file) {
    MemoryReadStream stream(file);
    image.LoadFromStream(stream);
    // An ASSERT in a void helper returns only from the helper; the calling test goes on but is
    // marked failed.
    ASSERT_EQ(image.ErrorCode, NoError) << ErrorText(image.ErrorCode);
}

// An 8-bit RGB picture with smooth areas and noise, so that filter sets differ.
Bytes MixedPicture(uint32_t width, uint32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        for (uint32_t x = 0; x < width; ++x) {
            // Blocks of 7 x 5 pixels are noise where (x/7 + y/5 + seed) % 3 is 0. For example,
            // with seed 1 the block at x/7 = 2, y/5 = 0 is noise. The rest is a smooth ramp.
            const bool noisy = (x / 7 + y / 5 + seed) % 3 == 0;
            for (uint32_t c = 0; c < 3; ++c) {
                rows.push_back(noisy ? uint8_t(random()) : uint8_t(x * (c + 1) + y * 2));
            }
        }
    }
    return PngFileBuilder().Ihdr(width, height, 8, 2).Idat(rows).Iend().Build();
}

TEST(StripChunksTest, KeepsOnlyCriticalChunksInOrder) {
    PngImage image;
    Load(image, PngFileBuilder()
                    .Ihdr(1, 1, 8, 3)
                    .Chunk("gAMA", {0, 0, 0xB1, 0x8F})
                    .Chunk("PLTE", {1, 2, 3})
                    .Chunk("tRNS", {0})
                    .Idat({0, 0})
                    .Chunk("tEXt", {'a', 0, 'b'})
                    .Chunk("Idat", {1})
                    .Iend()
                    .Build());
    StripChunks(image);
    EXPECT_EQ(NamesOf(image), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    // An image with no chunks stays empty.
    PngImage empty;
    StripChunks(empty);
    EXPECT_TRUE(empty.Chunks.empty());
}

TEST(TrialFilterSetTest, IndexBitsFollowTheCheckBoxOrder) {
    struct Case {
        int index;
        FilterSet want;
    };
    // Index bit 0 selects Up, bit 1 Sub, bit 2 Average and bit 3 Paeth. For example, 14 = 2 + 4 +
    // 8 gives Sub, Average and Paeth, and 0 gives the empty set.
    const Case cases[] = {
        {0, 0},
        {1, kFilterUp},
        {2, kFilterSub},
        {5, kFilterUp | kFilterAverage},
        {8, kFilterPaeth},
        {14, kFilterSub | kFilterAverage | kFilterPaeth},
        {15, kFilterSub | kFilterUp | kFilterAverage | kFilterPaeth},
    };
    for (const Case& c : cases) {
        PngImage image;
        TrialFilterSet(c.index, image);
        EXPECT_EQ(int(image.Filters), int(c.want)) << "index " << c.index;
    }
}

TEST(FilterSearchTest, AgreesWithSixteenFullEncodings) {
    const Bytes pictures[] = {MixedPicture(64, 48, 1), MixedPicture(97, 33, 2), MixedPicture(200, 3, 3)};
    for (const Bytes& file : pictures) {
        PngImage fast, plain;
        Load(fast, file);
        Load(plain, file);
        std::vector<int> progress;
        // The callback receives each trial index, and the checks below require 0 to kTrialCount -
        // 1 in order.
        const int have = FilterSearch(fast, [&](int index) { progress.push_back(index); });
        EXPECT_EQ(have, PlainFilterSearch(plain));
        EXPECT_EQ(progress.size(), size_t(kTrialCount));
        for (int i = 0; i < int(progress.size()); ++i) EXPECT_EQ(progress[size_t(i)], i);
        // These settings are checked after every picture, whichever trial won.
        EXPECT_EQ(fast.CompressionLevel, 1);
        EXPECT_EQ(fast.InterlaceMethod, 0);
        EXPECT_EQ(int(fast.Filters), int(kFilterSub | kFilterUp | kFilterAverage | kFilterPaeth));
    }
}

TEST(FilterSearchTest, AllTrialsTiedMeansIndexZero) {
    // One grey pixel: every filter leaves the sample as it is, so the trials
    // differ only in the filter byte, whose code is as long as any other.
    PngImage image;
    Load(image, PngFileBuilder().Ihdr(1, 1, 8, 0).Idat(testing::kTinyGreyRows).Iend().Build());
    // With the image set interlaced before the search, the tie must still resolve to the lowest
    // index.
    image.InterlaceMethod = 1;
    EXPECT_EQ(FilterSearch(image), 0);
}

}  // namespace
}  // namespace tavlo
