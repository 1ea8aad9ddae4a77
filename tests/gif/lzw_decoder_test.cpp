#include "gif/lzw_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gif/gif_test_support.h"
#include "gif/pixel_writer.h"

namespace tavlo {
namespace {

using test::CodePacker;
using test::ImageData;

constexpr uint8_t kUnwritten = 0xEE;

struct Decoded {
    std::vector<uint8_t> values;  // up to the first pixel not written
    bool damaged = false;
    bool invalidCode = false;
};

// Decodes into one 8-bit row of the given length.
Decoded Decode(const std::vector<uint8_t>& data, uint8_t colorBits, int32_t pixels,
               MinCodeSizes sizes = MinCodeSizes::UpToNine) {
    std::vector<uint8_t> row(size_t(pixels) + 4, kUnwritten);
    PixelWriter writer(pixels, 1, 8, row.size(), false, row.data());
    Decoded result;
    const LzwOutcome outcome = DecodeLzw(data, colorBits, writer, sizes);
    result.damaged = outcome.Damaged;
    result.invalidCode = outcome.InvalidCode;
    for (size_t i = 0; i < size_t(pixels) && row[i] != kUnwritten; ++i)
        result.values.push_back(row[i]);
    return result;
}

struct HandMadeCase {
    const char* name;
    std::vector<uint8_t> data;
    uint8_t colorBits;
    int32_t pixels;
    std::vector<uint8_t> want;
    bool damaged;
};

// Codes with minimum code size 2: clear 4, end 5, first free code 6, 3 bits
// wide until entry 7 is added. Bytes are shown most significant bit first,
// so the first code sits at the right; "|" separates codes.
const HandMadeCase kHandMade[] = {
    {"CodeSizeOne", {1, 2, 0x8C, 0x55, 0}, 2, 8, {}, true},
    {"CodeSizeTen", {10, 2, 0x8C, 0x55, 0}, 2, 8, {}, true},
    // 0x8C = 10|001|100   clear, 1, low bits of 6
    // 0x55 = 0101|010|1   high bit of 6, 2, end (4 bits: entry 7 was added)
    // 6 is the code about to be defined: "1" followed by its own first value.
    {"CodeEqualToNext", {2, 2, 0x8C, 0x55, 0}, 2, 8, {1, 1, 1, 2}, false},
    // 0x8C = 10|001|100   clear, 1, low bits of 2
    // 0x56 = 0101|011|0   high bit of 2, 3, end
    // With 1-bit colour, 2 and 3 are neither literals nor assigned: each
    // gives two zeros, and each still adds an entry.
    {"UnassignedCodesWithOneBitColour", {2, 2, 0x8C, 0x56, 0}, 1, 8, {1, 0, 0, 0, 0}, false},
    // 0x71 = 01|110|001   1 (no clear first), 6, low bits of end
    // 0x01 = 00000|00|1   rest of end (4 bits)
    // Entry 6 is (prefix 0, suffix 1), so 6 spells 0, 1.
    {"FirstCodeIsALiteral", {2, 2, 0x71, 0x01, 0}, 2, 8, {1, 0, 1}, false},
    // 0xAC = 10|101|100   clear, end, and two bits that are never read
    // 0x0A = 0000|101|0
    // The end code right after a clear code still ends the data.
    {"ClearThenEnd", {2, 2, 0xAC, 0x0A, 0}, 2, 8, {}, false},
    // 0x64 = 01|100|100   clear, clear, low bits of 1
    // 0x54 = 0|101|010|0  high bit of 1, 2, end
    // The second clear code only starts the table again; it is no value.
    {"ClearTwiceInARow", {2, 2, 0x64, 0x54, 0}, 2, 8, {1, 2}, false},
    // 0xCC = 11|001|100   clear, 1, low bits of 7
    // 0x7F = 0111|111|1   high bit of 7, 7, 7 (now 4 bits)
    // 0x05 = 0000|0101    end
    // The first 7 lies above the next code (6) and spells 1, 1; the second
    // equals the next code and defines entry 7 with itself as prefix, so the
    // third 7 never ends its chain.
    {"SelfReferenceIsDamage", {2, 3, 0xCC, 0x7F, 0x05, 0}, 2, 8, {1, 1, 1, 0, 0, 1}, true},
    // The same data with a picture of 6 pixels: complete before the third 7,
    // which is read but never expanded.
    {"CompleteBeforeEnd", {2, 3, 0xCC, 0x7F, 0x05, 0}, 2, 6, {1, 1, 1, 0, 0, 1}, false},
    // 0x8C = 10|001|100   clear, 1, low bits of 2
    // 0x16 = 0001|011|0   high bit of 2, 3, 1 (4 bits); then no bits are left
    {"DataRunsOut", {2, 2, 0x8C, 0x16}, 2, 8, {1, 2, 3, 1}, false},
    // The sub-block claims 5 bytes but the data ends after one:
    // 0x8C = 10|001|100   clear, 1, and two bits of a code that never completes
    {"SubBlockBreaksOff", {2, 5, 0x8C}, 2, 8, {1}, false},
    {"NoDataAfterCodeSize", {2}, 2, 8, {}, false},
};

class LzwHandMadeTest : public testing::TestWithParam<HandMadeCase> {};

TEST_P(LzwHandMadeTest, DecodesToKnownValues) {
    const HandMadeCase& c = GetParam();
    Decoded have = Decode(c.data, c.colorBits, c.pixels);
    EXPECT_EQ(have.values, c.want);
    EXPECT_EQ(have.damaged, c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Cases, LzwHandMadeTest, testing::ValuesIn(kHandMade),
                         [](const auto& info) { return std::string(info.param.name); });

// Codes no encoder sends still decode leniently (the values are what the
// lenient rules make of them), but the decoder tells of them. Minimum code
// size 2: clear 4, end 5, first free code 6.
TEST(LzwInvalidCodeTest, CodesNoEncoderSendsAreTold) {
    struct Case {
        const char* name;
        std::vector<uint32_t> codes;  // 3 bits wide until entry 7 is added
        uint8_t colorBits;
        std::vector<uint8_t> want;
        bool invalid;
    };
    const Case cases[] = {
        {"SoundCodes", {4, 1, 2, 6, 5}, 2, {1, 2, 1, 2}, false},
        {"CodeEqualToTheNext", {4, 1, 6, 5}, 2, {1, 1, 1}, false},
        // 7 is beyond 6, the next code: it is expanded like 6.
        {"CodeAboveTheNext", {4, 1, 7, 5}, 2, {1, 1, 1}, true},
        // After a clear code the table holds no string: 6 is taken as 6 & 3.
        {"TableCodeAfterAClear", {4, 6, 5}, 2, {2}, true},
        // Without a clear code first, no string comes before 6 either.
        {"TableCodeFirstOfAll", {6, 5}, 2, {0, 0}, true},
        // With a 2-colour table, 3 names no colour: it spells two zeros.
        {"LiteralBeyondTheColourTable", {4, 1, 3, 5}, 1, {1, 0, 0}, true},
        {"LiteralBeyondTheColourTableAfterAClear", {4, 3, 5}, 1, {1}, true},
    };
    for (const Case& c : cases) {
        CodePacker codes;
        for (uint32_t code : c.codes) codes.Add(code, 3);
        for (MinCodeSizes sizes : {MinCodeSizes::UpToNine, MinCodeSizes::UpToEleven}) {
            const Decoded have = Decode(ImageData(2, codes.Bytes()), c.colorBits, 8, sizes);
            EXPECT_EQ(have.values, c.want) << c.name;
            EXPECT_FALSE(have.damaged) << c.name;
            EXPECT_EQ(have.invalidCode, c.invalid) << c.name;
        }
    }
}

// Minimum code sizes 10 and 11 (every code 12 bits wide from the start, the
// "max-codes" case of GIF test suites) decode as browsers read them; the
// window's reading stops at 9 and writes nothing.
TEST(LzwWidthTest, MinimumCodeSizesUpToElevenDecodeAsBrowsersReadThem) {
    for (uint8_t minCodeSize : {10, 11}) {
        const uint32_t clear = 1u << minCodeSize, width = minCodeSize + 1u;
        CodePacker codes;
        // Clear, 1, 0, the first free code (1, 0), end.
        for (uint32_t code : {clear, 1u, 0u, clear + 2, clear + 1}) codes.Add(code, width);
        const std::vector<uint8_t> data = ImageData(minCodeSize, codes.Bytes());
        const Decoded browsers = Decode(data, 1, 4, MinCodeSizes::UpToEleven);
        EXPECT_EQ(browsers.values, (std::vector<uint8_t>{1, 0, 1, 0})) << int(minCodeSize);
        EXPECT_FALSE(browsers.damaged);
        EXPECT_FALSE(browsers.invalidCode);
        const Decoded window = Decode(data, 1, 4, MinCodeSizes::UpToNine);
        EXPECT_TRUE(window.values.empty());
        EXPECT_TRUE(window.damaged);
    }
    const Decoded tooLarge = Decode(ImageData(12, {0, 0}), 1, 4, MinCodeSizes::UpToEleven);
    EXPECT_TRUE(tooLarge.values.empty());
    EXPECT_TRUE(tooLarge.damaged);
}

// With minimum code size 8 the width grows after entries 511, 1023 and 2047
// are added; after entry 4095 the table is full and codes stay 12 bits until
// a clear code brings back 9 bits.
TEST(LzwWidthTest, GrowsAtTableBoundariesAndStopsAtTwelve) {
    CodePacker codes;
    std::vector<uint8_t> want;
    auto literal = [&](uint32_t width) {
        const uint8_t value = uint8_t(want.size() * 7 % 200);
        codes.Add(value, width);
        want.push_back(value);
    };
    codes.Add(256, 9);                           // clear
    literal(9);                                  // first literal: no entry
    for (int i = 0; i < 254; ++i) literal(9);    // entries 258..511
    for (int i = 0; i < 512; ++i) literal(10);   // entries 512..1023
    for (int i = 0; i < 1024; ++i) literal(11);  // entries 1024..2047
    for (int i = 0; i < 2048; ++i) literal(12);  // entries 2048..4095
    for (int i = 0; i < 3; ++i) literal(12);     // table full: no entries
    codes.Add(256, 12);                          // clear
    literal(9);
    codes.Add(257, 9);  // end
    Decoded have = Decode(ImageData(8, codes.Bytes()), 8, int32_t(want.size()));
    EXPECT_FALSE(have.damaged);
    ASSERT_EQ(have.values.size(), want.size());
    EXPECT_EQ(have.values, want);
}

// A code defined in a full table still expands: the entries made before the
// table filled stay valid.
TEST(LzwWidthTest, FullTableKeepsItsEntries) {
    CodePacker codes;
    codes.Add(4, 3);  // clear, with minimum code size 2
    codes.Add(1, 3);
    codes.Add(2, 3);  // entry 6 = 1, 2
    uint32_t width = 3;
    for (uint32_t entry = 7; entry <= 4095; ++entry) {  // literals fill the rest
        codes.Add(3, width);
        if (entry + 1 == 1u << width && width < 12) ++width;
    }
    codes.Add(6, 12);
    codes.Add(5, 12);  // end
    const int32_t pixels = 2 + 4089 + 2;
    Decoded have = Decode(ImageData(2, codes.Bytes()), 2, pixels);
    EXPECT_FALSE(have.damaged);
    ASSERT_EQ(have.values.size(), size_t(pixels));
    EXPECT_EQ(have.values[pixels - 2], 1);
    EXPECT_EQ(have.values[pixels - 1], 2);
}

// GIF lets an encoder go on with a full table instead of sending a clear
// code: the decoder keeps expanding codes with the table it has. And a
// colour table may be larger than the codes can name (256 colours, minimum
// code size 4): codes from the clear code on are still the table's.
TEST(LzwWidthTest, LongStreamsPastAFullTableDecodeToTheirValues) {
    struct Case {
        uint8_t minCodeSize;
        uint8_t colorBits;
        uint32_t seed;
    };
    for (const Case c : {Case{8, 8, 1}, Case{8, 8, 77}, Case{2, 2, 5}, Case{4, 4, 9}, Case{4, 8, 3},
                         Case{2, 8, 4}, Case{7, 8, 6}, Case{11, 8, 2}}) {
        std::vector<uint8_t> want;
        uint32_t state = c.seed;
        for (int i = 0; i < 60000; ++i) {
            state = state * 1103515245u + 12345u;
            // Runs of a value now and then, so long table chains appear too.
            const uint32_t values = std::min(1u << c.minCodeSize, uint32_t(kUnwritten));
            want.push_back(uint8_t((state >> 16) % values * ((i / 7) % 3 != 0)));
        }
        const std::vector<uint8_t> data = test::LzwWithoutLaterClears(c.minCodeSize, want);
        Decoded have = Decode(data, c.colorBits, int32_t(want.size()), MinCodeSizes::UpToEleven);
        EXPECT_FALSE(have.damaged) << int(c.minCodeSize) << " " << int(c.colorBits);
        EXPECT_FALSE(have.invalidCode) << int(c.minCodeSize) << " " << int(c.colorBits);
        EXPECT_EQ(have.values, want) << int(c.minCodeSize) << " " << int(c.colorBits);
    }
}

}  // namespace
}  // namespace tavlo
