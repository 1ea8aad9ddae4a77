/*
 * Checks the fast filter search against a plain loop that runs a full encoding for each trial
 * index, on generated pictures of every colour type and depth, the conformance suite, pictures
 * with zero width or height, and images the saver writes no image data for. It also checks chunk
 * stripping and how a trial index maps to a filter set. Each comparison loads the same file twice,
 * so each search works on its own image. The tests also check that progress is reported once per
 * index, in order, and that the user's filters, level, interlace and chunks are left as they were.
 */
#include "png/shrink/sixteen_sets/filter_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

#include "platform/memory_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/search_pictures.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::Pattern;
using testing::PictureCase;
using testing::PngFileBuilder;

// ASSERT_EQ here only returns from Load, so the calling test carries on after a failed load and
// fails again on the bad image.
void Load(PngImage& image, const Bytes& file) {
    MemoryReadStream stream(file);
    image.LoadFromStream(stream);
    ASSERT_EQ(image.ErrorCode, NoError) << ErrorText(image.ErrorCode);
}

// An 8-bit RGB picture with smooth areas and noise, so that filter sets differ.
Bytes MixedPicture(uint32_t width, uint32_t height, uint32_t seed) {
    // A fixed seed gives the same picture on every run; the seed also moves which blocks are
    // noisy.
    std::mt19937 random(seed);
    Bytes rows;
    for (uint32_t y = 0; y < height; ++y) {
        // Filter byte 0 (None) before each row, so the file holds the samples plainly.
        rows.push_back(0);
        for (uint32_t x = 0; x < width; ++x) {
            // Blocks of 7 pixels by 5 rows are noisy when the sum is divisible by 3: with seed 1,
            // x = 14 and y = 0 give (2 + 0 + 1) % 3 = 0, so noisy, while x = 0 gives 1, so smooth.
            const bool noisy = (x / 7 + y / 5 + seed) % 3 == 0;
            for (uint32_t c = 0; c < 3; ++c) {
                // Smooth samples wrap at 256: x = 100, c = 2, y = 10 gives 300 + 20 = 320, stored
                // as 64.
                rows.push_back(noisy ? uint8_t(random()) : uint8_t(x * (c + 1) + y * 2));
            }
        }
    }
    return PngFileBuilder().Ihdr(width, height, 8, 2).Idat(rows).Iend().Build();
}

// gAMA and tEXt go, and so does "Idat", which is ancillary because its first letter is lower case;
// the expected order has tRNS after IDAT although the file has it before.
TEST(StripChunksTest, KeepsCriticalChunksAndTransparencyInOrder) {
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
    EXPECT_EQ(testing::ChunkNames(image),
              (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "tRNS", "IEND"}));
    // An image with no chunks at all must come through stripping still empty.
    PngImage empty;
    StripChunks(empty);
    EXPECT_TRUE(empty.Chunks.empty());
}

// Index bit 0 selects Up, bit 1 Sub, bit 2 Average and bit 3 Paeth: 14 = 2 + 4 + 8 gives Sub,
// Average and Paeth.
TEST(TrialFilterSetTest, IndexBitsFollowTheCheckBoxOrder) {
    struct Case {
        int index;
        FilterSet want;
    };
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
        // TrialFilterSet sets only the Filters of the image it is given.
        TrialFilterSet(c.index, image);
        EXPECT_EQ(int(image.Filters), int(c.want)) << "index " << c.index;
    }
}

// The user's settings and chunks, which neither search may change.
struct ImageState {
    FilterSet Filters;
    uint8_t Level;
    uint8_t Interlace;
    // Pointers, not contents: a search that replaced a chunk with an equal copy would still fail
    // the comparison.
    std::vector<const Chunk*> Chunks;
    // The defaulted comparison compares every member, the chunk pointer vectors included.
    bool operator==(const ImageState&) const = default;
};

ImageState StateOf(const PngImage& image) {
    ImageState state{image.Filters, image.CompressionLevel, image.InterlaceMethod, {}};
    for (const auto& chunk : image.Chunks) state.Chunks.push_back(chunk.get());
    return state;
}

// Both images get the same settings, none of them the defaults, so any setting a trial leaves
// behind shows in the state check.
TEST(FilterSearchTest, AgreesWithSixteenFullEncodingsAndLeavesTheImageAsItWas) {
    const Bytes pictures[] = {MixedPicture(64, 48, 1), MixedPicture(97, 33, 2),
                              MixedPicture(200, 3, 3)};
    for (const Bytes& file : pictures) {
        PngImage fast, plain;
        for (PngImage* image : {&fast, &plain}) {
            Load(*image, file);
            image->Filters = kFilterPaeth;
            image->CompressionLevel = 6;
            image->InterlaceMethod = 1;
        }
        const ImageState fastBefore = StateOf(fast), plainBefore = StateOf(plain);
        std::vector<int> progress;
        const int have = FilterSearch(fast, [&](int index) { progress.push_back(index); });
        EXPECT_EQ(have, PlainFilterSearch(plain));
        EXPECT_EQ(progress.size(), size_t(kTrialCount));
        // Progress must report 0, 1, 2 and so on, each index once.
        for (int i = 0; i < int(progress.size()); ++i) EXPECT_EQ(progress[size_t(i)], i);
        EXPECT_TRUE(StateOf(fast) == fastBefore);
        EXPECT_TRUE(StateOf(plain) == plainBefore);
    }
}

TEST(FilterSearchTest, AllTrialsTiedMeansIndexZero) {
    // One grey pixel: every filter leaves the sample as it is, so the trials
    // differ only in the filter byte, whose code is as long as any other.
    PngImage image;
    Load(image, PngFileBuilder().Ihdr(1, 1, 8, 0).Idat(testing::kTinyGreyRows).Iend().Build());
    image.InterlaceMethod = 1;
    // With every trial tied, the lowest index wins.
    EXPECT_EQ(FilterSearch(image), 0);
}

// Progress comes on the calling thread, once for each index, in order.
void ExpectProgressInOrder(const std::vector<int>& reported, const std::string& name) {
    // The whole vector is compared, so a missing, repeated or extra report fails.
    std::vector<int> want(kTrialCount);
    for (int i = 0; i < kTrialCount; ++i) want[size_t(i)] = i;
    EXPECT_EQ(reported, want) << name;
}

// Most cases check only that the two searches agree; the Dither case pins the plain result to 0,
// no filters, and FourBands pins it to 15, all four.
TEST(FilterSearchTest, AgreesWithThePlainLoopOnEveryKindOfPicture) {
    struct Case {
        PictureCase Picture;
        int WantBest;  // what the plain loop finds; -1: not pinned down
    };
    const Case cases[] = {
        {{"palette", 120, 40, 8, 3, Pattern::Mixed}, -1},
        {{"palette 4-bit", 64, 40, 4, 3, Pattern::Dither}, -1},
        {{"palette 1-bit", 200, 30, 1, 3, Pattern::Noise}, -1},
        {{"grey", 90, 30, 8, 0, Pattern::Ramp}, -1},
        {{"grey 2-bit", 100, 20, 2, 0, Pattern::Mixed}, -1},
        {{"grey 16-bit", 60, 30, 16, 0, Pattern::Mixed}, -1},
        {{"grey alpha", 40, 30, 8, 4, Pattern::Mixed}, -1},
        {{"grey alpha 16-bit", 30, 30, 16, 4, Pattern::Stripes}, -1},
        {{"truecolour", 64, 48, 8, 2, Pattern::Mixed}, -1},
        {{"truecolour 16-bit", 40, 30, 16, 2, Pattern::Stripes}, -1},
        {{"truecolour alpha", 50, 40, 8, 6, Pattern::Mixed}, -1},
        {{"truecolour alpha 16-bit", 30, 20, 16, 6, Pattern::Ramp}, -1},
        {{"one pixel", 1, 1, 8, 2, Pattern::Noise}, -1},
        {{"one wide row", 3000, 1, 8, 2, Pattern::Mixed}, -1},
        {{"one tall column", 1, 3000, 8, 0, Pattern::Mixed}, -1},
        {{"one column of colour", 1, 500, 8, 2, Pattern::Noise}, -1},
        {{"flat", 100, 100, 8, 0, Pattern::Flat}, -1},
        {{"several image data chunks", 400, 300, 8, 2, Pattern::Noise}, -1},
        {{"best unfiltered", 256, 64, 8, 3, Pattern::Dither}, 0},
        {{"best with every filter", 128, 64, 8, 0, Pattern::FourBands}, 15},
    };
    for (const Case& c : cases) {
        const Bytes file = testing::MakePicture(c.Picture);
        PngImage fast, plain;
        ASSERT_TRUE(testing::LoadPicture(fast, file)) << c.Picture.Name;
        ASSERT_TRUE(testing::LoadPicture(plain, file)) << c.Picture.Name;
        // The callback checks that each report comes on the thread that called FilterSearch.
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<int> progress;
        const int have = FilterSearch(fast, [&](int index) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            progress.push_back(index);
        });
        const int want = PlainFilterSearch(plain);
        EXPECT_EQ(have, want) << c.Picture.Name;
        if (c.WantBest >= 0) {
            EXPECT_EQ(want, c.WantBest) << c.Picture.Name;
        }
        ExpectProgressInOrder(progress, c.Picture.Name);
    }
}

TEST(FilterSearchTest, AgreesWithThePlainLoopOnTheConformanceSuite) {
    // Every colour type, depth and size the suite has, interlaced ones too
    // (the search writes them without interlacing); damaged files ("x...")
    // do not load and are left out.
    const std::filesystem::path suite = std::filesystem::path(TAVLO_TEST_DATA_DIR) / "pngsuite";
    int searched = 0;
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
        const std::string name = entry.path().filename().string();
        // Files whose names start with 'x' are the damaged ones and are skipped.
        if (entry.path().extension() != ".png" || name[0] == 'x') continue;
        PngImage fast, plain;
        fast.LoadFromFile(entry.path().string());
        plain.LoadFromFile(entry.path().string());
        // Only fast's load is checked, since both images load the same file.
        if (fast.ErrorCode != NoError) continue;
        // Both copies are stripped first, so the searches compare only the chunks stripping keeps.
        StripChunks(fast);
        StripChunks(plain);
        EXPECT_EQ(FilterSearch(fast), PlainFilterSearch(plain)) << name;
        ++searched;
    }
    // The count guards against a suite folder that is empty or holds fewer files than expected,
    // which would otherwise pass.
    EXPECT_GE(searched, 100);
}

TEST(FilterSearchTest, PicturesWithoutRowsOrColumns) {
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {{"no rows", 30, 0}, {"no columns", 0, 30}, {"neither", 0, 0}};
    for (const Case& c : cases) {
        // The picture is always 30 by 30; c.name only labels it.
        const Bytes file = testing::MakePicture({c.name, 30, 30, 8, 2, Pattern::Mixed});
        PngImage fast, plain;
        ASSERT_TRUE(testing::LoadPicture(fast, file));
        ASSERT_TRUE(testing::LoadPicture(plain, file));
        for (PngImage* image : {&fast, &plain}) {
            // Only the header changes, so the loaded image data no longer matches the width and
            // height.
            image->Header()->Width = c.width;
            image->Header()->Height = c.height;
        }
        std::vector<int> progress;
        EXPECT_EQ(FilterSearch(fast, [&](int index) { progress.push_back(index); }),
                  PlainFilterSearch(plain))
            << c.name;
        ExpectProgressInOrder(progress, c.name);
    }
}

TEST(FilterSearchTest, ImagesTheSaverWritesNoImageDataFor) {
    // Without image data, or with a picture it cannot write, every trial
    // gives the same file and index 0 wins.
    PngImage noData;
    ASSERT_TRUE(
        testing::LoadPicture(noData, testing::MakePicture({"", 8, 8, 8, 0, Pattern::Noise})));
    // The load is asserted first, so IndexOfChunk finds the IDAT it returns.
    noData.Chunks.erase(noData.Chunks.begin() + noData.IndexOfChunk("IDAT"));
    PngImage badFormat;
    ASSERT_TRUE(
        testing::LoadPicture(badFormat, testing::MakePicture({"", 8, 8, 8, 0, Pattern::Noise})));
    // PNG defines colour types 0, 2, 3, 4 and 6 only, so 5 leaves a picture the saver cannot
    // write.
    badFormat.Header()->ColourType = 5;
    for (PngImage* image : {&noData, &badFormat}) {
        std::vector<int> progress;
        EXPECT_EQ(FilterSearch(*image, [&](int index) { progress.push_back(index); }), 0);
        // Both images are reported under the same label.
        ExpectProgressInOrder(progress, "no image data");
    }
}

}  // namespace
}  // namespace tavlo
