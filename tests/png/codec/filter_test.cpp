// The Paeth predictor, the filters with their inverse, the filter choice,
// and the row encoder that filters rows with whatever chooses the filter.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "png/codec/filters.h"
#include "png/codec/row_encoder.h"
#include "png/png_image.h"

namespace tavlo {
namespace {

using Row = std::vector<uint8_t>;

// Paeth estimates p = a + b - c and returns whichever of a, b, c is nearest, preferring a, then b,
// on ties. For 10, 160, 110, p is 60; a and c both lie 50 away, and a wins. For 0, 0, 255, p is
// -255, and a and b tie at 255.
TEST(PaethPredictorTest, TiesGoToLeftThenAbove) {
    struct Case {
        uint8_t a, b, c, want;
    };
    const Case cases[] = {
        {10, 160, 110, 10},  // a and c tie
        {160, 10, 110, 10},  // b and c tie
        {10, 20, 15, 15},    // c is nearest
        {0, 0, 255, 0},      // a, b tie
        {255, 0, 0, 255},    // p = 255 is a itself
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaethPredictor(c.a, c.b, c.c), c.want)
            << "(" << int(c.a) << "," << int(c.b) << "," << int(c.c) << "): have "
            << int(PaethPredictor(c.a, c.b, c.c)) << ", want " << int(c.want);
    }
}

// Against a zero previous row, Up equals None and Paeth equals Sub, since the predictor then picks
// the left byte. Average subtracts half the left byte, so 20 becomes 15, and 100 less half of 200
// gives 0. Sub wraps mod 256, so 100 - 200 gives 156; at distance 3, 200 - 20 gives 180.
TEST(FilterTest, FirstRowFiltersAgainstZeros) {
    const Row raw = {10, 20, 30, 40, 200, 100};
    const Row zeros(raw.size(), 0);
    struct Case {
        uint8_t type;
        uint32_t distance;
        Row want;
    };
    const Case cases[] = {
        {FilterNone, 1, raw},
        {FilterSub, 1, {10, 10, 10, 10, 160, 156}},
        {FilterSub, 3, {10, 20, 30, 30, 180, 70}},
        {FilterUp, 1, raw},
        {FilterAverage, 1, {10, 15, 20, 25, 180, 0}},
        {FilterPaeth, 1, {10, 10, 10, 10, 160, 156}},
    };
    for (const Case& c : cases) {
        Row have(raw.size());
        // The arguments run type, raw row, previous row, output, length, distance.
        FilterBytes(c.type, raw.data(), zeros.data(), have.data(), uint32_t(raw.size()),
                    c.distance);
        EXPECT_EQ(have, c.want) << "filter " << int(c.type) << " distance " << c.distance;
    }
}

// Unfiltering undoes filtering for every type and distance, whatever the bytes.
TEST(FilterTest, UnfilterUndoesFilter) {
    std::mt19937 random(7);
    for (uint32_t distance : {1u, 2u, 3u, 4u, 6u, 8u}) {
        // Lengths 0 and 1, and lengths shorter than the distance, cover rows in which some or all
        // bytes have no left neighbour inside the row.
        for (uint32_t length : {0u, 1u, 5u, 64u, 301u}) {
            Row raw(length), prev(length), filtered(length);
            for (auto& v : raw) v = uint8_t(random());
            for (auto& v : prev) v = uint8_t(random());
            for (uint8_t type = 0; type <= 4; ++type) {
                FilterBytes(type, raw.data(), prev.data(), filtered.data(), length, distance);
                // Unfiltering works in place on the filtered bytes, with the same previous row.
                UnfilterBytes(type, filtered.data(), prev.data(), length, distance);
                ASSERT_EQ(filtered, raw)
                    << "filter " << int(type) << " distance " << distance << " length " << length;
            }
        }
    }
}

TEST(FilterTest, UnknownFilterTypeLeavesTheRow) {
    Row row = {1, 2, 3};
    const Row prior = {9, 9, 9};
    // Type 5 lies past Paeth, the last of the five types 0 to 4.
    UnfilterBytes(5, row.data(), prior.data(), 3, 1);
    EXPECT_EQ(row, (Row{1, 2, 3}));
}

// One row through the row encoder with a zero previous row and distance 1.
struct ChoiceCase {
    const char* what;
    FilterSet filters;
    Row raw;
    uint8_t want;
};

// Encodes c.raw twice through a RowEncoder with distance 1 and returns the type chosen for the
// first pass. When the second is filtered with Up, its filtered bytes go to previousAfterwards,
// showing what the encoder kept as the previous row.
uint8_t ChooseFor(const ChoiceCase& c, Row& previousAfterwards) {
    FilterSetChooser chooser(c.filters);
    const size_t rowBytes = c.raw.size() + 1;
    // Room for exactly two encoded rows, each a filter byte followed by the raw bytes.
    KeptRows kept(2 * rowBytes);
    RowEncoder encoder(chooser, 1, kept);
    EXPECT_TRUE(encoder.Reserve(uint32_t(c.raw.size())));
    encoder.StartPass(uint32_t(c.raw.size()));
    std::copy(c.raw.begin(), c.raw.end(), encoder.RawRow());
    const uint8_t chosen = encoder.EncodeRow();
    // Each encoded row begins with its filter type byte.
    EXPECT_EQ(kept.Bytes[0], chosen);
    // A second row equal to the first filters with Up to zeros: the first
    // became the previous row.
    std::copy(c.raw.begin(), c.raw.end(), encoder.RawRow());
    if (encoder.EncodeRow() == FilterUp)
        previousAfterwards.assign(kept.Bytes.begin() + long(rowBytes) + 1, kept.Bytes.end());
    return chosen;
}

TEST(ChooseFilterTest, ScoresAndTieRules) {
    const FilterSet all = kFilterNone | kFilterSub | kFilterUp | kFilterAverage | kFilterPaeth;
    // Scores come from the filtered first row. 1 2 3 4 under Sub is 1 1 1 1, scoring 2. Under
    // Average, 4 6 7 7 becomes 4 4 4 4 and scores 2 against Up's 1. 5 5 5 5 scores 2 under both
    // Sub (5 0 0 0) and Up, so Sub, the lower type, wins.
    const ChoiceCase cases[] = {
        {"the default takes Sub without scoring", kFilterSub, {7, 7, 7, 7}, 1},
        {"an empty set writes None", 0, {1, 2, 3, 4}, 0},
        {"None alone writes None", kFilterNone, {1, 2, 3, 4}, 0},
        {"Paeth alone", kFilterPaeth, {7, 7, 7, 7}, 4},
        {"Sub and Up tie: the lower type", kFilterSub | kFilterUp, {5, 5, 5, 5}, 1},
        {"nothing scores: None though not allowed", kFilterSub | kFilterUp, {1, 2, 4, 8}, 0},
        {"1 2 3 4: Sub scores 2, None 0", kFilterNone | kFilterSub, {1, 2, 3, 4}, 1},
        {"7 7 7 7: None and Sub score 2", kFilterNone | kFilterSub, {7, 7, 7, 7}, 0},
        {"rows below 3 bytes score 0", all, {3, 3}, 0},
        {"Average: 4 4 4 4 beats Up: 4 6 7 7", kFilterUp | kFilterAverage, {4, 6, 7, 7}, 3},
    };
    for (const ChoiceCase& c : cases) {
        Row upAfterwards;
        const uint8_t have = ChooseFor(c, upAfterwards);
        EXPECT_EQ(have, c.want) << c.what << ": have " << int(have) << ", want " << int(c.want);
    }
    // Up alone shows the previous row: the same row again filters to zeros.
    Row upAfterwards;
    // Up's filtered second row is all zeros only if the first raw row, not its filtered form,
    // became the previous row.
    ChooseFor({"Up alone", kFilterUp, {1, 2, 3, 4}, 2}, upAfterwards);
    EXPECT_EQ(upAfterwards, (Row{0, 0, 0, 0})) << "the raw row becomes the previous row";
}

// Takes each filter type in turn, as a strategy with a state of its own.
class TakingTurns : public FilterChooser {
  public:
    // All five type bits, matching the five types Choose hands out.
    FilterSet Candidates() const override { return 0x1F; }
    // Ignores the row and cycles through 0, 1, 2, 3, 4, then starts again.
    uint8_t Choose(RowCandidates& /*row*/) override { return uint8_t(next_++ % 5); }

  private:
    // Counts the calls, so a fresh chooser starts again at None.
    int next_ = 0;
};

// Rows in the encoder's own buffer or in the caller's, over two passes: each
// is filtered against the row handed in before it, zeros at a pass's start.
TEST(RowEncoderTest, FiltersEachRowAgainstThePreviousOneOfItsPass) {
    std::mt19937 random(3);
    const uint32_t distance = 2;
    std::vector<Row> rows(7, Row(6));
    for (Row& row : rows) {
        for (auto& v : row) v = uint8_t(random());
    }
    // Rows 0 to 3 form one pass and rows 4 to 6 the next; each pass starts against zeros.
    const uint32_t passStarts[] = {0, 4};
    Row want;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool first = i == passStarts[0] || i == passStarts[1];
        const Row previous = first ? Row(6, 0) : rows[i - 1];
        Row filtered(6);
        // The expected bytes use the type TakingTurns will choose for row i, namely i mod 5.
        FilterBytes(uint8_t(i % 5), rows[i].data(), previous.data(), filtered.data(), 6, distance);
        want.push_back(uint8_t(i % 5));
        want.insert(want.end(), filtered.begin(), filtered.end());
    }
    for (const bool callersRows : {false, true}) {
        // A new chooser for each run, so both runs see the same type sequence.
        TakingTurns chooser;
        // Sized exactly for the 7 encoded rows of 7 bytes each.
        KeptRows kept(want.size());
        RowEncoder encoder(chooser, distance, kept);
        ASSERT_TRUE(encoder.Reserve(6));
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i == passStarts[0] || i == passStarts[1]) encoder.StartPass(6);
            if (callersRows) {
                EXPECT_EQ(encoder.EncodeRow(rows[i].data()), i % 5);
            } else {
                std::copy(rows[i].begin(), rows[i].end(), encoder.RawRow());
                EXPECT_EQ(encoder.EncodeRow(), i % 5);
            }
        }
        EXPECT_EQ(kept.Bytes, want) << (callersRows ? "the caller's rows" : "the encoder's rows");
    }
}

TEST(ChooseFilterTest, PickFilterAgreesWithScores) {
    // Scores are indexed by filter type; the pick is the highest-scoring allowed type, and the
    // lower type takes ties.
    const std::array<uint32_t, 5> scores = {3, 3, 5, 5, 1};
    struct Case {
        FilterSet filters;
        uint8_t want;
    };
    // None and Sub tie at 3, so None is picked. With every bit set, Up and Average share the top
    // score of 5, and Up, type 2, wins.
    const Case cases[] = {
        {kFilterNone | kFilterSub, 0},
        {kFilterSub | kFilterPaeth, 1},
        {kFilterUp | kFilterAverage, 2},
        {kFilterAverage | kFilterPaeth, 3},
        {kFilterAverage, 3},
        {0xFF, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickFilter(c.filters, scores), c.want) << "filters " << int(c.filters);
    }
}

// Counting from the third byte, each byte equal to either of the two before it scores one. So 7 0
// 0 0 gets 2 for its last two zeros, 1 2 1 gets 1, and rows under three bytes get 0.
TEST(ChooseFilterTest, ScoreCountsRepeatsOfTheTwoBytesBefore) {
    const struct {
        Row row;
        uint32_t want;
    } cases[] = {{{}, 0},           {{1, 1}, 0},       {{1, 2, 1}, 1},
                 {{7, 0, 0, 0}, 2}, {{1, 2, 3, 4}, 0}, {{4, 4, 4, 4, 4}, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScoreFilteredRow(c.row.data(), uint32_t(c.row.size())), c.want);
    }
}

}  // namespace
}  // namespace tavlo
