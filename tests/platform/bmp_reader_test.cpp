#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/memory_stream.h"

namespace tavlo {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
    Put16(out, value);
    Put16(out, value >> 16);
}

// The fields of a BMP file image; the builder works out the offsets.
struct BmpLayout {
    uint32_t headerSize = 40;
    int32_t width = 3;
    int32_t height = 2;
    uint16_t bitsPerPixel = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;  // red, green, blue, alpha
    Bytes table;                  // as stored: 4 bytes an entry, 3 in a core header
    Bytes pixels;
    int64_t offsetChange = 0;  // added to the true pixel offset
};

Bytes BuildBmp(const BmpLayout& layout) {
    Bytes info;
    Put32(info, layout.headerSize);
    if (layout.headerSize == 12) {
        Put16(info, uint32_t(layout.width));
        Put16(info, uint32_t(layout.height));
        Put16(info, 1);
        Put16(info, layout.bitsPerPixel);
    } else {
        Put32(info, uint32_t(layout.width));
        Put32(info, uint32_t(layout.height));
        Put16(info, 1);
        Put16(info, layout.bitsPerPixel);
        Put32(info, layout.compression);
        Put32(info, uint32_t(layout.pixels.size()));
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, layout.colorsUsed);
        Put32(info, 0);
        // Larger headers carry the masks inside; the plain info header after it.
        for (uint32_t mask : layout.masks) Put32(info, mask);
        // The short OS/2 header ends after the depth.
        if (layout.headerSize != 40) info.resize(layout.headerSize, 0);
    }
    const uint32_t offset =
        uint32_t(int64_t(14 + info.size() + layout.table.size()) + layout.offsetChange);
    Bytes file{'B', 'M'};
    Put32(file, uint32_t(offset + layout.pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), layout.table.begin(), layout.table.end());
    file.insert(file.end(), layout.pixels.begin(), layout.pixels.end());
    return file;
}

// The picture most cases hold, 3 x 2, top row first, as blue, green, red:
//   red    green  blue
//   white  black  yellow
const Bytes kTopRow = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00};
const Bytes kBottomRow = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};

// Palette: 0 black, 1 red, 2 green, 3 blue, 4 white, 5 yellow. Top row is
// 1, 2, 3 and bottom row 4, 0, 5.
Bytes Palette(int entrySize, int count = 6) {
    const uint8_t colours[6][3] = {{0, 0, 0},   {0, 0, 255},     {0, 255, 0},
                                   {255, 0, 0}, {255, 255, 255}, {0, 255, 255}};
    Bytes table;
    for (int i = 0; i < count; ++i) {
        const uint8_t* c = colours[i % 6];
        table.insert(table.end(), c, c + 3);
        if (entrySize == 4) table.push_back(0);
    }
    return table;
}

struct ReadCase {
    const char* name;
    BmpLayout layout;
    uint16_t bitsPerPixel;
    Bytes top;  // the top row wanted after conversion to 24 bits
    Bytes bottom;
};

BmpLayout Layout(uint32_t headerSize, int32_t height, uint16_t bits, uint32_t compression,
                 Bytes table, Bytes pixels, std::vector<uint32_t> masks = {},
                 uint32_t colorsUsed = 0) {
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.height = height;
    layout.bitsPerPixel = bits;
    layout.compression = compression;
    layout.table = std::move(table);
    layout.pixels = std::move(pixels);
    layout.masks = std::move(masks);
    layout.colorsUsed = colorsUsed;
    return layout;
}

const std::vector<uint32_t> k565 = {0xF800, 0x07E0, 0x001F};
const std::vector<uint32_t> k1555 = {0x7C00, 0x03E0, 0x001F, 0x8000};
const std::vector<uint32_t> kArgb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
// The 3 x 2 picture in 1-5-5-5, the alpha bit set in some pixels: white
// FFFF, black 0000, yellow 7FE0 / red FC00, green 03E0, blue 801F.
const Bytes k1555Pixels = {0xFF, 0xFF, 0x00, 0x00, 0xE0, 0x7F, 0, 0,
                           0x00, 0xFC, 0xE0, 0x03, 0x1F, 0x80, 0, 0};
// The 3 x 2 picture in 8-8-8-8, alpha 0x80 or 0.
const Bytes kArgbPixels = {0xFF, 0xFF, 0xFF, 0x80, 0, 0,    0, 0,    0,    0xFF, 0xFF, 0x80,
                           0,    0,    0xFF, 0,    0, 0xFF, 0, 0x80, 0xFF, 0,    0,    0};
const std::vector<uint32_t> kRgbx = {0x000000FF, 0x0000FF00, 0x00FF0000};
const Bytes kBlackWhiteTop = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF};
const Bytes kBlackWhiteBottom = {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

const ReadCase kReads[] = {
    // 1 bit: top 1, 0, 1 is 0xA0; bottom 0, 1, 1 is 0x60; rows padded to 4 bytes.
    {"Info1",
     Layout(40, 2, 1, kBiRgb, {0, 0, 0, 0, 255, 255, 255, 0}, {0x60, 0, 0, 0, 0xA0, 0, 0, 0}), 1,
     kBlackWhiteTop, kBlackWhiteBottom},
    // A short table: 6 entries named, the other ten black.
    {"Info4ShortTable",
     Layout(40, 2, 4, kBiRgb, Palette(4), {0x40, 0x50, 0, 0, 0x12, 0x30, 0, 0}, {}, 6), 4, kTopRow,
     kBottomRow},
    {"Info8", Layout(40, 2, 8, kBiRgb, Palette(4, 256), {4, 0, 5, 0, 1, 2, 3, 0}), 8, kTopRow,
     kBottomRow},
    // 300 entries, as some writers store; only the first 256 can be named.
    {"Info8LongTable", Layout(40, 2, 8, kBiRgb, Palette(4, 300), {4, 0, 5, 0, 1, 2, 3, 0}, {}, 300),
     8, kTopRow, kBottomRow},
    {"Info8TopDown", Layout(40, -2, 8, kBiRgb, Palette(4), {1, 2, 3, 0, 4, 0, 5, 0}, {}, 6), 8,
     kTopRow, kBottomRow},
    // A core header names no count; the pixel offset shows only 6 triples are there.
    {"Core8", Layout(12, 2, 8, kBiRgb, Palette(3), {4, 0, 5, 0, 1, 2, 3, 0}), 8, kTopRow,
     kBottomRow},
    // OS/2 2.x headers: the info fields, then fields of their own; the short
    // one stops after the depth. Their tables have 4 bytes an entry.
    {"Os2v2Header8", Layout(64, 2, 8, kBiRgb, Palette(4), {4, 0, 5, 0, 1, 2, 3, 0}, {}, 6), 8,
     kTopRow, kBottomRow},
    {"Os2v2ShortHeader8", Layout(16, 2, 8, kBiRgb, Palette(4), {4, 0, 5, 0, 1, 2, 3, 0}), 8,
     kTopRow, kBottomRow},
    {"Os2v2HeaderRle8",
     Layout(64, 2, 8, kBiRle8, Palette(4), {0, 3, 4, 0, 5, 0, 0, 0, 1, 1, 1, 2, 1, 3, 0, 1}, {}, 6),
     8, kTopRow, kBottomRow},
    {"Core24",
     Layout(12, 2, 24, kBiRgb, {},
            [] {
                Bytes p = kBottomRow;
                p.resize(12);
                p.insert(p.end(), kTopRow.begin(), kTopRow.end());
                p.resize(24);
                return p;
            }()),
     24, kTopRow, kBottomRow},
    {"Info24",
     Layout(40, 2, 24, kBiRgb, {},
            [] {
                Bytes p = kBottomRow;
                p.resize(12);
                p.insert(p.end(), kTopRow.begin(), kTopRow.end());
                p.resize(24);
                return p;
            }()),
     24, kTopRow, kBottomRow},
    // 32 bits: B, G, R and a fourth byte that is dropped.
    {"Info32", Layout(40, 2, 32, kBiRgb, {}, {0xFF, 0xFF, 0xFF, 0x7F, 0,    0, 0,    0x7F,
                                              0,    0xFF, 0xFF, 0x7F, 0,    0, 0xFF, 0x7F,
                                              0,    0xFF, 0,    0x7F, 0xFF, 0, 0,    0x7F}),
     32, kTopRow, kBottomRow},
    // 5-5-5: white 7FFF, black 0000, yellow 7FE0 / red 7C00, green 03E0, blue 001F.
    {"Info16",
     Layout(40, 2, 16, kBiRgb, {},
            {0xFF, 0x7F, 0x00, 0x00, 0xE0, 0x7F, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}),
     16, kTopRow, kBottomRow},
    // 5-6-5: white FFFF, black 0000, yellow FFE0 / red F800, green 07E0, blue 001F.
    {"Bitfields565",
     Layout(40, 2, 16, kBiBitfields, {},
            {0xFF, 0xFF, 0x00, 0x00, 0xE0, 0xFF, 0, 0, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0},
            k565),
     16, kTopRow, kBottomRow},
    {"Bitfields555",
     Layout(40, 2, 16, kBiBitfields, {},
            {0xFF, 0x7F, 0x00, 0x00, 0xE0, 0x7F, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0},
            {0x7C00, 0x03E0, 0x001F}),
     16, kTopRow, kBottomRow},
    // Alpha bit fields: four masks after the info header, or inside the
    // 56-byte one; the alpha bits stay out of the colours.
    {"AlphaBitfields1555", Layout(40, 2, 16, kBiAlphaBitfields, {}, k1555Pixels, k1555), 16,
     kTopRow, kBottomRow},
    {"AlphaBitfields8888", Layout(40, 2, 32, kBiAlphaBitfields, {}, kArgbPixels, kArgb), 32,
     kTopRow, kBottomRow},
    {"Header56AlphaBitfields8888", Layout(56, 2, 32, kBiAlphaBitfields, {}, kArgbPixels, kArgb), 32,
     kTopRow, kBottomRow},
    // V4 with its masks inside the header: here R, G, B, x in byte order.
    {"V4Bitfields32",
     Layout(108, 2, 32, kBiBitfields, {}, {0xFF, 0xFF, 0xFF, 0, 0, 0,    0, 0, 0xFF, 0xFF, 0,    0,
                                           0xFF, 0,    0,    0, 0, 0xFF, 0, 0, 0,    0,    0xFF, 0},
            kRgbx),
     32, kTopRow, kBottomRow},
    {"V5TopDown24",
     Layout(124, -2, 24, kBiRgb, {},
            [] {
                Bytes p = kTopRow;
                p.resize(12);
                p.insert(p.end(), kBottomRow.begin(), kBottomRow.end());
                p.resize(24);
                return p;
            }()),
     24, kTopRow, kBottomRow},
    // Bottom row: absolute 4, 0, 5 (padded to an even count); end of line.
    // Top row: runs of one 1, one 2, one 3; end of bitmap.
    {"Rle8",
     Layout(40, 2, 8, kBiRle8, Palette(4), {0, 3, 4, 0, 5, 0, 0, 0, 1, 1, 1, 2, 1, 3, 0, 1}, {}, 6),
     8, kTopRow, kBottomRow},
    // A delta of two columns leaves black behind; one 5, end of line; in the
    // top row a run of two 1s and one 3; end of line, end of bitmap.
    {"Rle8Delta",
     Layout(40, 2, 8, kBiRle8, Palette(4), {0, 2, 2, 0, 1, 5, 0, 0, 2, 1, 1, 3, 0, 0, 0, 1}, {}, 6),
     8,
     {0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}},
    // Each row as writers that encode the padded width give it; the pixels
    // past the third are dropped. Bottom row: absolute 4, 0, 5, 1; end of
    // line. Top row: one 1, one 2, three 3s; end of bitmap.
    {"Rle8PastTheRowEnd",
     Layout(40, 2, 8, kBiRle8, Palette(4), {0, 4, 4, 0, 5, 1, 0, 0, 1, 1, 1, 2, 3, 3, 0, 1}, {}, 6),
     8, kTopRow, kBottomRow},
    // Bottom row: absolute 5 nibbles 4, 0, 5, 1, 1; end of line. Top row: two
    // pixels alternating 1 and 2, four 3s; end of bitmap.
    {"Rle4PastTheRowEnd",
     Layout(40, 2, 4, kBiRle4, Palette(4),
            {0, 5, 0x40, 0x51, 0x10, 0, 0, 0, 2, 0x12, 4, 0x33, 0, 1}, {}, 6),
     4, kTopRow, kBottomRow},
    // Bottom row: absolute 3 nibbles 4, 0, 5 in 2 bytes; end of line.
    // Top row: 2 pixels alternating 1 and 2, one pixel 3; end of bitmap.
    {"Rle4",
     Layout(40, 2, 4, kBiRle4, Palette(4), {0, 3, 0x40, 0x50, 0, 0, 2, 0x12, 1, 0x30, 0, 1}, {}, 6),
     4, kTopRow, kBottomRow},
};

class BmpReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(BmpReadTest, GivesTheKnownPixels) {
    const ReadCase& c = GetParam();
    // Junk before the file image: reading starts at the stream position.
    Bytes bytes{'x', 'y', 'z'};
    const Bytes file = BuildBmp(c.layout);
    bytes.insert(bytes.end(), file.begin(), file.end());
    MemoryReadStream stream(bytes);
    ASSERT_TRUE(stream.SetPosition(3));
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(stream));
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), c.layout.height);
    EXPECT_EQ(bitmap.BitsPerPixel(), c.bitsPerPixel);
    ASSERT_TRUE(bitmap.ConvertTo24Bits());
    EXPECT_EQ(bitmap.Height(), c.layout.height);
    EXPECT_EQ(Bytes(bitmap.Row(0), bitmap.Row(0) + 9), c.top);
    EXPECT_EQ(Bytes(bitmap.Row(1), bitmap.Row(1) + 9), c.bottom);
}

INSTANTIATE_TEST_SUITE_P(Formats, BmpReadTest, testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// A V5 header may embed a colour profile, placed by its offset from the
// header's start and its size. The file must hold all of it: a profile that
// lies outside the file is left out, and the picture is read all the same.
TEST(BmpProfileTest, KeepsTheEmbeddedProfileTheFileHolds) {
    constexpr uint32_t kEmbedded = 0x4D424544;  // "MBED"
    constexpr uint32_t kSrgb = 0x73524742;      // "sRGB": no profile in the file
    struct Case {
        const char* name;
        uint32_t colourSpaceType;
        uint32_t offsetChange;  // added, modulo 2^32, to the true offset
        uint32_t size;          // the size the header gives; the file holds 20 bytes
        bool kept;
    };
    const Case cases[] = {
        {"Embedded", kEmbedded, 0, 20, true},
        {"ColourSpaceOfItsOwn", kSrgb, 0, 20, false},
        {"EndsPastTheFile", kEmbedded, 1, 20, false},
        {"StartsPastTheFile", kEmbedded, 0xFFFFFF00, 20, false},
        // 0xFFFFFFF2, which 32 bits would turn into the start of the file.
        {"OffsetWrapsAround", kEmbedded, 0xFFFFFFF2 - 148, 20, false},
        {"HugeSize", kEmbedded, 0, 0xFFFFFFFF, false},
        {"NoSize", kEmbedded, 0, 0, false},
    };
    Bytes profile(20);
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = uint8_t(100 + i);
    for (const Case& c : cases) {
        Bytes file = BuildBmp(Layout(124, 2, 32, kBiRgb, {}, Bytes(24, 0x40)));
        ASSERT_EQ(file.size(), 14 + 148u);
        const uint32_t offset = uint32_t(file.size() - 14) + c.offsetChange;
        file.insert(file.end(), profile.begin(), profile.end());
        for (int i = 0; i < 4; ++i) {
            file[14 + 56 + i] = uint8_t(c.colourSpaceType >> (8 * i));
            file[14 + 112 + i] = uint8_t(offset >> (8 * i));
            file[14 + 116 + i] = uint8_t(c.size >> (8 * i));
        }
        MemoryReadStream stream(file);
        Bitmap bitmap;
        ASSERT_TRUE(bitmap.LoadFromStream(stream)) << c.name;
        EXPECT_EQ(bitmap.ColorProfile(), c.kept ? profile : Bytes{}) << c.name;
        // The pixels in another form still come with their profile.
        ASSERT_TRUE(bitmap.ConvertTo24Bits());
        EXPECT_EQ(bitmap.ColorProfile().size(), c.kept ? profile.size() : 0u) << c.name;
    }
}

struct RefuseCase {
    const char* name;
    Bytes file;
};

Bytes Changed(BmpLayout layout, void (*change)(BmpLayout&)) {
    change(layout);
    return BuildBmp(layout);
}

const BmpLayout kGood = Layout(40, 2, 8, kBiRgb, Palette(4), {4, 0, 5, 0, 1, 2, 3, 0}, {}, 6);
const BmpLayout kGoodRle =
    Layout(40, 2, 8, kBiRle8, Palette(4), {0, 3, 4, 0, 5, 0, 0, 0, 1, 1, 1, 2, 1, 3, 0, 1}, {}, 6);

const RefuseCase kRefusals[] = {
    {"Empty", {}},
    {"Signature",
     [] {
         Bytes b = BuildBmp(kGood);
         b[1] = 'X';
         return b;
     }()},
    {"HeaderSize", Changed(kGood, [](BmpLayout& s) { s.headerSize = 20; })},
    {"ZeroWidth", Changed(kGood, [](BmpLayout& s) { s.width = 0; })},
    {"NegativeWidth", Changed(kGood, [](BmpLayout& s) { s.width = -3; })},
    {"ZeroHeight", Changed(kGood, [](BmpLayout& s) { s.height = 0; })},
    {"SmallestHeight", Changed(kGood, [](BmpLayout& s) { s.height = INT32_MIN; })},
    {"TwoBits", Changed(kGood, [](BmpLayout& s) { s.bitsPerPixel = 2; })},
    {"UnknownCompression", Changed(kGood, [](BmpLayout& s) { s.compression = 4; })},
    {"RleWithWrongDepth", Changed(kGood, [](BmpLayout& s) { s.compression = kBiRle4; })},
    {"RleTopDown", Changed(kGoodRle, [](BmpLayout& s) { s.height = -2; })},
    // OS/2 methods 3 and 4 are Huffman coding and 24-bit runs, not masks.
    {"Os2Huffman", Changed(kGood,
                           [](BmpLayout& s) {
                               s.headerSize = 64, s.bitsPerPixel = 16, s.compression = 3,
                               s.table = {};
                               s.pixels.resize(16);
                           })},
    {"Os2Rle24", Changed(kGood,
                         [](BmpLayout& s) {
                             s.headerSize = 64, s.bitsPerPixel = 24, s.compression = 4,
                             s.table = {};
                             s.pixels.resize(24);
                         })},
    {"ScatteredMask", Changed(kGood,
                              [](BmpLayout& s) {
                                  s.bitsPerPixel = 16, s.compression = kBiBitfields, s.table = {};
                                  s.masks = {0x0F0F, 0x00F0, 0xF000};
                              })},
    {"AlphaBitfields24", Changed(kGood,
                                 [](BmpLayout& s) {
                                     s.bitsPerPixel = 24, s.compression = kBiAlphaBitfields;
                                     s.table = {}, s.masks = kArgb;
                                     s.pixels.resize(24);
                                 })},
    {"AlphaBitfieldsScatteredMask", Changed(kGood,
                                            [](BmpLayout& s) {
                                                s.bitsPerPixel = 16, s.table = {};
                                                s.compression = kBiAlphaBitfields;
                                                s.masks = {0x0F0F, 0x00F0, 0x7000, 0x8000};
                                                s.pixels = k1555Pixels;
                                            })},
    // The file ends inside the four masks after the info header, or inside
    // the 56-byte header.
    {"AlphaMaskCutShort",
     [] {
         Bytes b = BuildBmp(Layout(40, 2, 16, kBiAlphaBitfields, {}, k1555Pixels, k1555));
         b.resize(14 + 40 + 12);
         return b;
     }()},
    {"Header56CutShort",
     [] {
         Bytes b = BuildBmp(Layout(56, 2, 32, kBiAlphaBitfields, {}, kArgbPixels, kArgb));
         b.resize(14 + 50);
         return b;
     }()},
    {"OffsetIntoHeaders", Changed(kGood, [](BmpLayout& s) { s.offsetChange = -30; })},
    {"OffsetPastEnd", Changed(kGood, [](BmpLayout& s) { s.offsetChange = 1000; })},
    {"PixelsCutShort", Changed(kGood, [](BmpLayout& s) { s.pixels.resize(7); })},
    {"TableCutShort",
     [] {
         Bytes b = BuildBmp(kGood);
         b.resize(14 + 40 + 10);
         return b;
     }()},
    {"HugePicture", Changed(kGood, [](BmpLayout& s) { s.width = s.height = 100000; })},
    {"RunAfterTheLastRow",
     Changed(kGoodRle, [](BmpLayout& s) { s.pixels = {3, 1, 0, 0, 3, 2, 0, 0, 1, 1, 0, 1}; })},
    {"DeltaPastTheRowEnd",
     Changed(kGoodRle, [](BmpLayout& s) { s.pixels = {2, 1, 0, 2, 2, 0, 0, 1}; })},
    {"DeltaLeavesPicture", Changed(kGoodRle, [](BmpLayout& s) { s.pixels = {0, 2, 0, 3, 0, 1}; })},
    {"LinesPastTheTop",
     Changed(kGoodRle, [](BmpLayout& s) { s.pixels = {0, 0, 0, 0, 0, 0, 0, 1}; })},
    {"RunLengthsEndEarly", Changed(kGoodRle, [](BmpLayout& s) { s.pixels = {3, 1, 0, 0, 2, 1}; })},
    {"LiteralsCutShort", Changed(kGoodRle,
                                 [](BmpLayout& s) {
                                     s.pixels = {0, 0, 0, 3, 1};
                                 })},
};

class BmpRefuseTest : public testing::TestWithParam<RefuseCase> {};

TEST_P(BmpRefuseTest, FailsAndLeavesTheBitmapEmpty) {
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 5, 24));
    MemoryReadStream stream(GetParam().file);
    EXPECT_FALSE(bitmap.LoadFromStream(stream));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.BitsPerPixel(), 0);
}

INSTANTIATE_TEST_SUITE_P(Damage, BmpRefuseTest, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The alpha mask a bitmap keeps: the one its header names when it lies in
// the pixel apart from the colours, else none, and the pixels are opaque.
struct AlphaMaskCase {
    const char* name;
    BmpLayout layout;
    uint32_t alpha;
};

const AlphaMaskCase kAlphaMasks[] = {
    {"AfterTheInfoHeader16", Layout(40, 2, 16, kBiAlphaBitfields, {}, k1555Pixels, k1555), 0x8000},
    {"AfterTheInfoHeader32", Layout(40, 2, 32, kBiAlphaBitfields, {}, kArgbPixels, kArgb),
     0xFF000000},
    {"InsideHeader56", Layout(56, 2, 32, kBiAlphaBitfields, {}, kArgbPixels, kArgb), 0xFF000000},
    {"OverRed",
     Layout(40, 2, 32, kBiAlphaBitfields, {}, kArgbPixels,
            {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFFFF0000}),
     0},
    {"Scattered",
     Layout(40, 2, 32, kBiAlphaBitfields, {}, kArgbPixels,
            {0x00FF0000, 0x0000FF00, 0x000000FF, 0xF0F00000}),
     0},
    {"PastThe16BitPixel",
     Layout(40, 2, 16, kBiAlphaBitfields, {}, k1555Pixels, {0x7C00, 0x03E0, 0x001F, 0x18000}), 0},
    // Three masks after the info header name no alpha.
    {"PlainBitfields", Layout(40, 2, 32, kBiBitfields, {}, kArgbPixels, {0xFF0000, 0xFF00, 0xFF}),
     0},
};

class BmpAlphaMaskTest : public testing::TestWithParam<AlphaMaskCase> {};

TEST_P(BmpAlphaMaskTest, KeepsOnlyAMaskInsideThePixelApartFromTheColours) {
    const Bytes file = BuildBmp(GetParam().layout);
    MemoryReadStream stream(file);
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(stream));
    EXPECT_EQ(bitmap.Masks().Alpha, GetParam().alpha);
}

INSTANTIATE_TEST_SUITE_P(Masks, BmpAlphaMaskTest, testing::ValuesIn(kAlphaMasks),
                         [](const auto& info) { return std::string(info.param.name); });

// Packed channels of any width come out at the nearest 8-bit level: value
// x of an n-bit channel gives x * 255 / (2^n - 1), rounded.
struct ChannelCase {
    const char* name;
    uint16_t bitsPerPixel;
    std::vector<uint32_t> masks;  // red, green, blue
    uint32_t pixel;
    Bytes bgr;
};

const ChannelCase kChannels[] = {
    // 10-10-10: red 1020 (254.25), green 3 (0.75), blue 512 (127.6).
    {"TenBits",
     32,
     {0x3FF00000, 0x000FFC00, 0x000003FF},
     1020u << 20 | 3u << 10 | 512u,
     {128, 1, 254}},
    // Red 16 bits: 0x00FF is 0.99; green and blue 8 bits as they are.
    {"SixteenBits",
     32,
     {0xFFFF0000, 0x0000FF00, 0x000000FF},
     0x00FFu << 16 | 0x80u << 8 | 0xFFu,
     {255, 128, 1}},
    // 5-6-5: red 16 of 31 (131.6), green 32 of 63 (129.5), blue 1 of 31 (8.2).
    {"FiveSixFive", 16, {0xF800, 0x07E0, 0x001F}, 16u << 11 | 32u << 5 | 1u, {8, 130, 132}},
};

class BmpChannelTest : public testing::TestWithParam<ChannelCase> {};

TEST_P(BmpChannelTest, RoundsToTheNearestLevel) {
    const ChannelCase& c = GetParam();
    Bytes pixel;
    Put32(pixel, c.pixel);
    BmpLayout layout = Layout(40, 1, c.bitsPerPixel, kBiBitfields, {}, pixel, c.masks);
    layout.width = 1;
    if (c.bitsPerPixel == 16) layout.pixels = {pixel[0], pixel[1], 0, 0};
    const Bytes file = BuildBmp(layout);
    MemoryReadStream stream(file);
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(stream));
    ASSERT_TRUE(bitmap.ConvertTo24Bits());
    EXPECT_EQ(Bytes(bitmap.Row(0), bitmap.Row(0) + 3), c.bgr);
}

INSTANTIATE_TEST_SUITE_P(Masks, BmpChannelTest, testing::ValuesIn(kChannels),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture 97 pixels wide, stored as RLE8 the way ImageMagick writes it:
// every row at its padded width of 100, in runs of equal indices, with an end
// of line after each row and an end of bitmap after the last. Pixel x of row
// y (counted from the bottom) has index (x / 10 + y) % 6; the padding is 0.
constexpr int32_t kOddWidth = 97;
constexpr int32_t kOddRows = 3;

uint8_t OddIndex(int32_t x, int32_t y) {
    return uint8_t((x / 10 + y) % 6);
}

Bytes PaddedWidthRunLengths() {
    const int32_t padded = int32_t(DibRowStride(kOddWidth, 8));
    Bytes data;
    for (int32_t y = 0; y < kOddRows; ++y) {
        Bytes row(size_t(padded), 0);
        for (int32_t x = 0; x < kOddWidth; ++x) row[size_t(x)] = OddIndex(x, y);
        for (size_t x = 0; x < row.size();) {
            size_t run = 1;
            while (x + run < row.size() && run < 255 && row[x + run] == row[x]) ++run;
            data.insert(data.end(), {uint8_t(run), row[x]});
            x += run;
        }
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    return data;
}

struct PaddedRowsCase {
    const char* name;
    size_t bytesDropped;  // from the end of the data
};

class BmpPaddedRowsTest : public testing::TestWithParam<PaddedRowsCase> {};

TEST_P(BmpPaddedRowsTest, RunsPastTheRowEndAreClipped) {
    BmpLayout layout = Layout(40, kOddRows, 8, kBiRle8, Palette(4), PaddedWidthRunLengths(), {}, 6);
    layout.width = kOddWidth;
    layout.pixels.resize(layout.pixels.size() - GetParam().bytesDropped);
    const Bytes file = BuildBmp(layout);
    MemoryReadStream stream(file);
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(stream));
    ASSERT_EQ(bitmap.Width(), kOddWidth);
    ASSERT_EQ(bitmap.BitsPerPixel(), 8);
    for (int32_t y = 0; y < kOddRows; ++y) {
        const uint8_t* row = bitmap.Row(kOddRows - 1 - y);
        for (int32_t x = 0; x < kOddWidth; ++x)
            ASSERT_EQ(row[x], OddIndex(x, y)) << "have a wrong index at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, BmpPaddedRowsTest,
                         testing::Values(PaddedRowsCase{"EndOfBitmap", 0},
                                         PaddedRowsCase{"NoEndOfBitmap", 2},
                                         PaddedRowsCase{"NoEndOfLineAfterTheLastRow", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo
