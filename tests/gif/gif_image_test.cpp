#include "gif/gif_image.h"

#include <gtest/gtest.h>

#include "gif/gif_test_support.h"
#include "platform/memory_stream.h"

namespace tavlo {
namespace {

using test::GifBuilder;
using test::LiteralData;

// Colour value of builder palette entry i: red i, green 2i, blue 3i.
uint32_t EntryColor(int i) {
    return uint32_t(i) | uint32_t(2 * i) << 8 | uint32_t(3 * i) << 16;
}

bool Load(GifImage& image, const GifBuilder& gif) {
    MemoryReadStream stream(gif.Bytes());
    return image.LoadFromStream(stream);
}

// A 2 x 2 picture with a 4-entry global table.
GifBuilder Picture(const char* version = "89a") {
    GifBuilder gif;
    gif.Screen(version, 2, 2, 2);
    return gif;
}

TEST(GifImageTest, ReadsASimpleFile) {
    GifImage image;
    ASSERT_TRUE(Load(image, Picture("87a").Image(2, 2, LiteralData({1, 2, 3, 0})).Raw({';'})));
    EXPECT_EQ(image.Version, 1);
    EXPECT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.CurrentFrame, 0);
    EXPECT_EQ(image.LoopCount, 1);
    EXPECT_FALSE(image.Looping);
    EXPECT_FALSE(image.Damaged);
    EXPECT_FALSE(image.Transparent);
    const Bitmap* bitmap = image.CurrentBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 2);
    EXPECT_EQ(bitmap->Height(), 2);
    EXPECT_EQ(bitmap->BitsPerPixel(), 24);
    // Top-left pixel is entry 1: blue 3, green 2, red 1.
    EXPECT_EQ(bitmap->Row(0)[0], 3);
    EXPECT_EQ(bitmap->Row(0)[1], 2);
    EXPECT_EQ(bitmap->Row(0)[2], 1);
    EXPECT_EQ(bitmap->Row(1)[3 * 1 + 2], 0);  // entry 0
    EXPECT_EQ(bitmap->Row(1)[2], 3);          // entry 3
}

// Encoders may start the data with two clear codes; the second one is no
// pixel, so the picture is not shifted by one.
TEST(GifImageTest, ClearCodesInARowGiveNoPixel) {
    test::CodePacker codes;
    codes.Add(4, 3);  // clear
    codes.Add(4, 3);  // clear
    for (uint32_t value : {1, 2, 3}) codes.Add(value, 3);
    codes.Add(0, 4);  // entry 7 made the codes 4 bits wide
    codes.Add(5, 4);  // end
    GifImage image;
    ASSERT_TRUE(Load(image, Picture().Image(2, 2, test::ImageData(2, codes.Bytes())).Raw({';'})));
    EXPECT_FALSE(image.Damaged);
    const Bitmap* bitmap = image.CurrentBitmap();
    ASSERT_NE(bitmap, nullptr);
    // Blue bytes: 3 x the entry, pixel by pixel.
    const uint8_t want[2][2] = {{3, 6}, {9, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(bitmap->Row(y)[3 * x], want[y][x]) << "pixel " << x << ", " << y;
}

TEST(GifImageTest, RefusesWrongHeaders) {
    for (const char* header : {"GIF89b", "GIF8", "GIT89a", "gif89a"}) {
        GifImage image;
        ASSERT_TRUE(Load(image, Picture().Image(2, 2, LiteralData({1}))));
        GifBuilder gif;
        gif.Text(header).Raw({2, 0, 2, 0, 0, 0, 0}).Image(2, 2, LiteralData({1}));
        EXPECT_FALSE(Load(image, gif)) << header;
        EXPECT_EQ(image.FrameCount(), 0) << header;
        EXPECT_EQ(image.ScreenWidth, 0) << header;
        EXPECT_EQ(image.CurrentBitmap(), nullptr) << header;
    }
}

TEST(GifImageTest, EmptyStreamLoadsWithoutFrames) {
    GifImage image;
    EXPECT_TRUE(Load(image, GifBuilder()));
    EXPECT_EQ(image.FrameCount(), 0);
    EXPECT_EQ(image.Frame(0), nullptr);
    EXPECT_EQ(image.CurrentBitmap(), nullptr);
}

TEST(GifImageTest, UnopenablePathGivesNoFrames) {
    GifImage image;
    EXPECT_FALSE(image.LoadFromFile("/nonexistent/picture.gif"));
    EXPECT_EQ(image.FrameCount(), 0);
}

TEST(GifImageTest, BackgroundIndexOutsideTheTableFallsToZero) {
    struct Case {
        uint8_t index;
        int32_t want;
    };
    for (Case c : {Case{200, 0}, Case{2, 2}}) {
        GifImage image;
        GifBuilder gif;
        ASSERT_TRUE(Load(image, gif.Screen("89a", 2, 2, 2, c.index).Raw({';'})));
        EXPECT_EQ(image.BackgroundIndex, c.want);
        EXPECT_EQ(image.BackgroundColor, EntryColor(c.want));
    }
    GifImage image;
    ASSERT_TRUE(Load(image, GifBuilder().Screen("89a", 2, 2, 0, 5).Raw({';'})));
    EXPECT_EQ(image.BackgroundColor, ColorNone);
}

struct GraphicControl {
    uint8_t flags;
    uint16_t delay;
    uint8_t index;
};

struct TransparencyCase {
    const char* name;
    std::vector<GraphicControl> controls;
    bool transparent;
    int32_t index;
    uint32_t color;
    uint16_t delay;
    uint16_t hundredths;
    uint8_t disposal;
};

const TransparencyCase kTransparency[] = {
    {"NoControl", {}, false, -1, ColorNone, 0, 0, 0},
    {"IndexInTable", {{0x01, 5, 2}}, true, 2, EntryColor(2), 50, 5, 0},
    {"IndexBeyondTable", {{0x01, 5, 5}}, false, -1, ColorNone, 50, 5, 0},
    {"FlagClear", {{0x08, 0, 2}}, false, -1, ColorNone, 0, 0, 2},
    // A later block without the flag drops the colour but not the index.
    {"LaterBlockClearsColour", {{0x01, 7, 3}, {0x04, 2, 0}}, true, 3, ColorNone, 70, 7, 1},
    // The delay keeps the longest; 7000 x 10 milliseconds only fits in 16 bits
    // modulo 65536, the file's own hundredths fit whole.
    {"LongestDelayWins", {{0x00, 9, 0}, {0x00, 3, 0}}, false, -1, ColorNone, 90, 9, 0},
    {"DelayKeepsLowBits", {{0x00, 7000, 0}}, false, -1, ColorNone, uint16_t(70000), 7000, 0},
};

class GifTransparencyTest : public testing::TestWithParam<TransparencyCase> {};

TEST_P(GifTransparencyTest, GraphicControlsApplyInOrder) {
    const TransparencyCase& c = GetParam();
    GifBuilder gif = Picture();
    for (const GraphicControl& control : c.controls)
        gif.GraphicControl(control.flags, control.delay, control.index);
    GifImage image;
    ASSERT_TRUE(Load(image, gif.Image(2, 2, LiteralData({2, 2, 2, 2})).Raw({';'})));
    const GifFrame* frame = image.Frame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Transparent, c.transparent);
    EXPECT_EQ(image.Transparent, c.transparent);
    EXPECT_EQ(frame->TransparentIndex, c.index);
    EXPECT_EQ(frame->TransparentColor, c.color);
    EXPECT_EQ(frame->Delay, c.delay);
    EXPECT_EQ(frame->DelayHundredths, c.hundredths);
    EXPECT_EQ(frame->Disposal, c.disposal);
    // The transparent index still shows its palette colour, in a bitmap without alpha.
    const Bitmap* bitmap = image.CurrentBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->BitsPerPixel(), 24);
    EXPECT_EQ(bitmap->Row(0)[0], 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifTransparencyTest, testing::ValuesIn(kTransparency),
                         [](const auto& info) { return std::string(info.param.name); });

struct LoopingCase {
    const char* name;
    std::vector<uint8_t> extension;  // from the label on
    bool looping;
    uint16_t count;
};

#define NETSCAPE 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'
const LoopingCase kLooping[] = {
    {"Count", {0xFF, 11, NETSCAPE, 3, 0x01, 0x34, 0x12, 0}, true, 0x1234},
    {"CountAboveLimit", {0xFF, 11, NETSCAPE, 3, 0x01, 0x50, 0xC3, 0}, true, 30000},
    // The count is binary: zero bytes in it are part of it, and 0 loops for ever.
    {"CountZeroLoopsForEver", {0xFF, 11, NETSCAPE, 3, 0x01, 0x00, 0x00, 0}, true, 0},
    {"CountWithAZeroLowByte", {0xFF, 11, NETSCAPE, 3, 0x01, 0x00, 0x02, 0}, true, 0x0200},
    {"ItemTooShort", {0xFF, 11, NETSCAPE, 2, 0x01, 0x05, 0}, false, 1},
    {"NotSubBlockOne", {0xFF, 11, NETSCAPE, 3, 0x02, 0x05, 0x00, 0}, false, 1},
    {"NoSubBlock", {0xFF, 11, NETSCAPE, 0}, false, 1},
    {"OtherApplication",
     {0xFF, 11, 'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0', 3, 0x01, 0x05, 0x00, 0},
     false,
     1},
    // Only as many identifier bytes as the block size names are compared.
    {"ShortBlockSize",
     {0xFF, 3, 'N', 'E', 'T', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 3, 0x01, 0x02, 0x01, 0},
     true,
     0x0102},
};
#undef NETSCAPE

class GifLoopingTest : public testing::TestWithParam<LoopingCase> {};

TEST_P(GifLoopingTest, NetscapeBlockSetsTheLoopCount) {
    const LoopingCase& c = GetParam();
    GifImage image;
    GifBuilder gif = Picture();
    gif.Raw({'!'}).Raw(c.extension).Image(2, 2, LiteralData({1})).Raw({';'});
    ASSERT_TRUE(Load(image, gif));
    EXPECT_EQ(image.Looping, c.looping);
    EXPECT_EQ(image.LoopCount, c.count);
    EXPECT_EQ(image.FrameCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifLoopingTest, testing::ValuesIn(kLooping),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifImageTest, PlainTextTakesThePrecedingGraphicControl) {
    GifBuilder gif = Picture();
    gif.GraphicControl(0x01, 1, 1);
    gif.Raw({'!', 0x01, 12, 0, 0, 0, 0, 2, 0, 2, 0, 1, 1, 0, 0, 2, 'h', 'i', 0});
    gif.GraphicControl(0x00, 4, 0);
    GifImage image;
    ASSERT_TRUE(Load(image, gif.Image(2, 2, LiteralData({1})).Raw({';'})));
    const GifFrame* frame = image.Frame(0);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Extensions.size(), 1u);
    EXPECT_EQ(frame->Extensions[0].Fixed[2], 4);
    EXPECT_FALSE(frame->Transparent);
    EXPECT_EQ(frame->Delay, 40);
}

TEST(GifImageTest, TwoImagesAcrossZeroBytesAndUnknownExtensions) {
    GifBuilder gif = Picture("87a");
    gif.Image(2, 2, LiteralData({1, 1, 1, 1})).Raw({0, 0, 0});
    gif.Raw({'!', 0x99, 2, 'a', 'b', 0});                  // an extension nobody knows
    gif.GraphicControl(0x01, 0, 3);                        // read even in an "87a" file
    gif.Image(1, 1, {1, 2, 0x8C, 0x55, 0}, 2).Raw({';'});  // minimum code size 1: damaged
    GifImage image;
    ASSERT_TRUE(Load(image, gif));
    ASSERT_EQ(image.FrameCount(), 2);
    GifFrame* second = image.Frame(1);
    EXPECT_EQ(image.Frame(0)->Index, 0);
    EXPECT_EQ(second->Index, 1);
    EXPECT_TRUE(second->LocalPalette);
    EXPECT_EQ(second->TransparentIndex, 3);
    EXPECT_EQ(image.Frame(2), nullptr);
    // Only the first frame is decoded during the load.
    EXPECT_FALSE(second->Damaged);
    EXPECT_FALSE(image.Damaged);
    ASSERT_NE(second->FrameBitmap(), nullptr);
    EXPECT_TRUE(second->Damaged);
    EXPECT_TRUE(image.Damaged);
    EXPECT_EQ(second->FrameBitmap(), second->FrameBitmap());
}

TEST(GifImageTest, CurrentBitmapFallsBackToTheFirstFrame) {
    GifImage image;
    ASSERT_TRUE(Load(image, Picture().Image(2, 2, LiteralData({1})).Raw({';'})));
    image.CurrentFrame = 7;
    EXPECT_EQ(image.CurrentBitmap(), image.Frame(0)->FrameBitmap());
    EXPECT_EQ(image.CurrentFrame, 7);
}

TEST(GifImageTest, DataBreakingOffMarksTheFrame) {
    GifBuilder gif = Picture();
    gif.Image(2, 2, {2, 200, 0x8C, 0x55});  // a sub-block of 200 bytes that has 2
    GifImage image;
    ASSERT_TRUE(Load(image, gif));
    ASSERT_EQ(image.FrameCount(), 1);
    EXPECT_TRUE(image.Frame(0)->Damaged);
    EXPECT_TRUE(image.Damaged);
    EXPECT_NE(image.CurrentBitmap(), nullptr);
}

TEST(GifImageTest, StrayByteAfterExtensionsKeepsEarlierFrames) {
    GifBuilder gif = Picture();
    gif.Image(2, 2, LiteralData({1})).GraphicControl(0, 0, 0).Raw({'x', ',', 0});
    GifImage image;
    ASSERT_TRUE(Load(image, gif));
    EXPECT_EQ(image.FrameCount(), 1);
    EXPECT_TRUE(image.Damaged);
}

TEST(GifImageTest, StrayByteAfterAnImageEndsQuietly) {
    GifBuilder gif = Picture();
    gif.Image(2, 2, LiteralData({1})).Raw({'x'}).Image(2, 2, LiteralData({1}));
    GifImage image;
    ASSERT_TRUE(Load(image, gif));
    EXPECT_EQ(image.FrameCount(), 1);
    EXPECT_FALSE(image.Damaged);
}

TEST(GifImageTest, TrailingCommentsBecomeTheFileComments) {
    GifBuilder gif = Picture();
    gif.Raw({'!', 0xFE, 3, 'p', 'r', 'e', 0});  // stays with the image
    gif.Image(2, 2, LiteralData({1}));
    gif.Raw({'!', 0xFE, 3, 'o', 'n', 'e', 4, 't', 'w', 0, 'o', 0});
    gif.Raw({'!', 0xFE, 5, 't', 'h', 'r', 'e', 'e', 0, ';'});
    GifImage image;
    ASSERT_TRUE(Load(image, gif));
    EXPECT_EQ(image.Comments, (std::vector<std::string>{"one", "tw", "\r\n\r\n", "three"}));
    ASSERT_EQ(image.Frame(0)->Extensions.size(), 1u);
    EXPECT_EQ(image.Frame(0)->Extensions[0].SubBlocks, std::vector<std::string>{"pre"});
}

TEST(GifImageTest, FrameWithoutAnyTableIsBlack) {
    GifBuilder gif;
    gif.Screen("89a", 3, 1, 0).Image(3, 1, LiteralData({1, 2, 3})).Raw({';'});
    GifImage image;
    ASSERT_TRUE(Load(image, gif));
    const Bitmap* bitmap = image.CurrentBitmap();
    ASSERT_NE(bitmap, nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(bitmap->Row(0)[i], 0);
    EXPECT_EQ(image.Frame(0)->ColorBits, 0);
}

TEST(GifImageTest, FrameKeepsItsOwnSize) {
    GifBuilder gif;
    gif.Screen("89a", 100, 50, 1).Image(3, 1, LiteralData({1, 0, 1})).Raw({';'});
    GifImage image;
    ASSERT_TRUE(Load(image, gif));
    const Bitmap* bitmap = image.CurrentBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(bitmap->Height(), 1);
}

}  // namespace
}  // namespace tavlo
