/*
 * Checks the filter search's trial measurement against what the PNG saver really writes. Prepare
 * sets an image up the way the search works from it. It measures the file around the image data,
 * encodes the rows into SearchRows and scores each trial's filter choices into TrialChoices. The
 * tests compare MeasureTrial sizes, the chosen filters and the representatives with files saved
 * after TrialFilterSet applies the same trial.
 */
#include "png/shrink/sixteen_sets/search_trial.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <set>

#include "png/idat_chunk.h"
#include "png/shrink/sixteen_sets/filter_search.h"
#include "png/shrink/sixteen_sets/search_choices.h"
#include "png/shrink/sixteen_sets/search_pictures.h"
#include "png/shrink/sixteen_sets/search_rows.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::Pattern;
using testing::PictureCase;

// What the search works from, set up as FilterSearch does.
struct Prepared {
    // The three inputs MeasureTrial takes; Choices is only scored when Rows was set up, and
    // callers assert on Choices before using either.
    TrialFile File;
    std::optional<SearchRows> Rows;
    std::optional<TrialChoices> Choices;
};

Prepared Prepare(PngImage& image, int bands, bool keepRows = false) {
    // Level 1 and no interlacing are set first, so the later saves in SavedSize and SavedFilters
    // use the same settings the preparation saw.
    image.CompressionLevel = 1;
    image.InterlaceMethod = 0;
    const int index = image.IndexOfChunk("IDAT");
    Prepared p;
    p.File = *MeasureTrialFile(image, size_t(index), 1);
    p.Rows = SearchRows::SetUpEncoding(static_cast<IdatChunk&>(*image.Chunks[size_t(index)]));
    // With keepRows the encoded rows are kept under a bound of 1 << 30 for the given bands: the
    // gathered-once path that the 100-byte chunk runs check.
    if (p.Rows && keepRows) p.Rows->KeepRows(uint64_t(1) << 30, bands);
    if (p.Rows) p.Choices = TrialChoices::Score(*p.Rows, bands);
    return p;
}

// Applies the trial's filters to the image and counts every byte a full save writes, the reference
// MeasureTrial must equal.
uint64_t SavedSize(PngImage& image, int trial) {
    TrialFilterSet(trial, image);
    CountingStream stream;
    image.SaveToStream(stream);
    return stream.Size();
}

// The filter bytes of a saved picture, row by row.
Bytes SavedFilters(PngImage& image, int trial, uint32_t rowLength) {
    TrialFilterSet(trial, image);
    MemoryStream stream;
    image.SaveToStream(stream);
    Bytes compressed;
    for (const auto& chunk : testing::SplitChunks(stream.Bytes())) {
        if (chunk.Name == "IDAT")
            compressed.insert(compressed.end(), chunk.Data.begin(), chunk.Data.end());
    }
    // Each row inflates to one filter byte followed by rowLength bytes; uncompress sets size to
    // the number of bytes actually written.
    Bytes rows(size_t(image.Height()) * (rowLength + 1) + 1);
    uLongf size = uLongf(rows.size());
    EXPECT_EQ(uncompress(rows.data(), &size, compressed.data(), uLong(compressed.size())), Z_OK);
    Bytes filters;
    // Steps one row at a time, keeping each row's leading filter byte, and reads only as many
    // bytes as were inflated.
    for (size_t at = 0; at < size; at += rowLength + 1) filters.push_back(rows[at]);
    return filters;
}

// Fields are name, width, height, bit depth, PNG colour type (3 palette, 0 grey, 2 truecolour, 4
// grey with alpha, 6 truecolour with alpha) and pattern. One pixel, one row and one column test
// the edges of row layout.
const PictureCase kCases[] = {
    {"palette 8-bit", 70, 40, 8, 3, Pattern::Mixed},
    {"palette 1-bit", 90, 20, 1, 3, Pattern::Noise},
    {"grey 2-bit", 50, 30, 2, 0, Pattern::Mixed},
    {"grey 16-bit", 40, 30, 16, 0, Pattern::Mixed},
    {"truecolour", 64, 48, 8, 2, Pattern::Mixed},
    {"truecolour 16-bit", 20, 30, 16, 2, Pattern::Stripes},
    {"grey alpha", 33, 33, 8, 4, Pattern::Dither},
    {"truecolour alpha", 50, 40, 8, 6, Pattern::Mixed},
    {"truecolour alpha 16-bit", 30, 20, 16, 6, Pattern::Ramp},
    {"one pixel", 1, 1, 8, 2, Pattern::Noise},
    {"one row", 900, 1, 8, 2, Pattern::Mixed},
    {"one column", 1, 700, 8, 0, Pattern::Mixed},
    {"one column of colour", 1, 300, 8, 2, Pattern::Noise},
    {"many image data chunks", 300, 260, 8, 2, Pattern::Noise},
};

TEST(MeasureTrialTest, CountsWhatTheSaverWrites) {
    // A callback that always lets the trial go on, so every measurement runs to the end.
    const auto always = [](uint64_t) { return true; };
    for (const PictureCase& c : kCases) {
        // With a 100-byte limit the image data splits into many IDAT chunks, each adding its own
        // length, type and CRC to the count.
        for (const uint32_t chunkSize : {65535u, 100u}) {
            PngImage image;
            ASSERT_TRUE(testing::LoadPicture(image, testing::MakePicture(c))) << c.Name;
            image.IdatBufferSize = chunkSize;
            // Rows gathered for every trial, or gathered once and kept.
            const Prepared p = Prepare(image, 2, chunkSize == 100);
            ASSERT_TRUE(p.Choices) << c.Name;
            for (int trial = 0; trial < kTrialCount; ++trial) {
                // Rows and choices were prepared once for the picture; SavedSize then filters and
                // saves the image for the same trial to compare.
                const TrialSize have = MeasureTrial(*p.Rows, *p.Choices, trial, p.File, always);
                EXPECT_EQ(have.Outcome, TrialOutcome::Complete) << c.Name;
                EXPECT_EQ(have.Size, SavedSize(image, trial))
                    << c.Name << ", trial " << trial << ", chunks of " << chunkSize;
            }
        }
    }
}

TEST(MeasureTrialTest, GivesUpOnceTheSizeCannotWin) {
    PngImage image;
    // kCases[13] is the 300 by 260 noise picture, large enough for the running size to cross half
    // the file well before the end.
    ASSERT_TRUE(testing::LoadPicture(image, testing::MakePicture(kCases[13])));
    const Prepared p = Prepare(image, 1);
    const uint64_t full = SavedSize(image, 0);
    uint64_t largestAsked = 0;
    const TrialSize have = MeasureTrial(*p.Rows, *p.Choices, 0, p.File, [&](uint64_t size) {
        largestAsked = std::max(largestAsked, size);
        // Lets the trial go on only while its size stays below half the full file, so the first
        // size at or above full / 2 must stop it.
        return size < full / 2;
    });
    EXPECT_EQ(have.Outcome, TrialOutcome::Abandoned);
    // The rejected size was itself asked, so the largest asked reaches the bound, yet it stays
    // below the full size because measuring stopped early.
    EXPECT_GE(largestAsked, full / 2);
    EXPECT_LT(largestAsked, full) << "stopped before the end";
}

TEST(TrialChoicesTest, FiltersAreThoseTheEncoderWrites) {
    for (const PictureCase& c : kCases) {
        // One and three bands score differently, and for each the chosen filters must still match
        // the ones the saver writes.
        for (const int bands : {1, 3}) {
            PngImage image;
            ASSERT_TRUE(testing::LoadPicture(image, testing::MakePicture(c))) << c.Name;
            const Prepared p = Prepare(image, bands);
            ASSERT_TRUE(p.Choices) << c.Name;
            std::array<Bytes, kTrialCount> saved;
            for (int trial = 0; trial < kTrialCount; ++trial) {
                saved[size_t(trial)] = SavedFilters(image, trial, p.Rows->RowLength());
            }
            for (int trial = 0; trial < kTrialCount; ++trial) {
                Bytes have;
                for (uint32_t row = 0; row < p.Rows->Height(); ++row)
                    have.push_back(p.Choices->Filter(trial, row));
                EXPECT_EQ(have, saved[size_t(trial)])
                    << c.Name << ", trial " << trial << ", " << bands << " bands";
                // The representative is the lowest trial that writes the same filters.
                const int representative = p.Choices->Representative(trial);
                // std::find yields the first trial whose saved filters equal this trial's, so its
                // index is the expected representative; trial 0 always maps to itself.
                const auto first = std::find(saved.begin(), saved.end(), saved[size_t(trial)]);
                EXPECT_EQ(representative, int(first - saved.begin()))
                    << c.Name << ", trial " << trial;
            }
        }
    }
}

TEST(TrialChoicesTest, TrialsThatChooseAlikeShareOneMeasurement) {
    struct Case {
        PictureCase Picture;
        size_t WantDistinct;
    };
    // On a ramp Sub writes constants and wins every row it may: the eight
    // sets with Sub choose alike. Below the first row Up and Paeth write
    // zeros and tie, so Up wins where allowed, and Paeth wins over Average
    // everywhere: 7 distinct trials. Rows of one byte score 0 for every
    // filter: only the one-filter sets differ from the empty one.
    const Case cases[] = {
        {{"ramp", 60, 20, 8, 0, Pattern::Ramp}, 7},
        {{"one column", 1, 50, 8, 0, Pattern::Noise}, 5},
    };
    for (const Case& c : cases) {
        PngImage image;
        ASSERT_TRUE(testing::LoadPicture(image, testing::MakePicture(c.Picture)));
        const Prepared p = Prepare(image, 2);
        // The count of distinct representatives is the count of separate measurements the trials
        // need.
        std::set<int> distinct;
        for (int trial = 0; trial < kTrialCount; ++trial)
            distinct.insert(p.Choices->Representative(trial));
        EXPECT_EQ(distinct.size(), c.WantDistinct) << c.Picture.Name;
    }
}

}  // namespace
}  // namespace tavlo
