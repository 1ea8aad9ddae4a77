#include "gif/frame_bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "gif/gif_frame.h"
#include "gif/gif_test_support.h"

namespace tavlo {
namespace {

constexpr RgbQuad kGrey{0x80, 0x80, 0x80, 0x80};

// A frame of the given size whose palette has 2^colorBits entries
// (entry i: red i, green 2i, blue 3i), or none for colorBits 0.
std::unique_ptr<GifFrame> MakeFrame(int32_t width, int32_t height, uint8_t colorBits,
                                    std::vector<uint8_t> data) {
    auto frame = std::make_unique<GifFrame>(nullptr);
    frame->Width = width;
    frame->Height = height;
    frame->ColorBits = colorBits;
    GifPalette palette;
    palette.Count = colorBits ? 1 << colorBits : 0;
    for (int32_t i = 0; i < palette.Count; ++i)
        palette.Entries.push_back({uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
    frame->SetPalette(std::move(palette));
    frame->Data = std::move(data);
    return frame;
}

struct DepthCase {
    uint8_t colorBits;
    uint16_t bitsPerPixel;
    int32_t firstGrey;  // first table entry past the palette
};

class FrameDepthTest : public testing::TestWithParam<DepthCase> {};

// The indexed picture before it becomes 24 bits: its depth follows the
// palette size and the table entries past the palette are grey.
TEST_P(FrameDepthTest, ColourTableFollowsThePalette) {
    const DepthCase& c = GetParam();
    std::unique_ptr<GifFrame> frame = MakeFrame(2, 1, c.colorBits, test::LiteralData({1, 0}));
    Bitmap bitmap;
    bool damaged = true;
    ASSERT_TRUE(MakeIndexedFrameBitmap(*frame, FrameReading::Window, bitmap, damaged));
    EXPECT_FALSE(damaged);
    ASSERT_EQ(bitmap.BitsPerPixel(), c.bitsPerPixel);
    const auto& table = bitmap.Colors();
    for (int32_t i = 0; i < 256; ++i) {
        const RgbQuad want =
            i < c.firstGrey ? RgbQuad{uint8_t(3 * i), uint8_t(2 * i), uint8_t(i), 0} : kGrey;
        EXPECT_EQ(table[size_t(i)], want) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, FrameDepthTest,
                         testing::Values(DepthCase{1, 1, 2}, DepthCase{3, 4, 8},
                                         DepthCase{4, 4, 16}, DepthCase{5, 8, 32},
                                         DepthCase{8, 8, 256}));

TEST(FrameBitmapTest, NoPaletteGivesBlackEntries) {
    std::unique_ptr<GifFrame> frame = MakeFrame(2, 1, 0, test::LiteralData({1, 0}));
    Bitmap bitmap;
    bool damaged = true;
    ASSERT_TRUE(MakeIndexedFrameBitmap(*frame, FrameReading::Window, bitmap, damaged));
    EXPECT_EQ(bitmap.BitsPerPixel(), 8);
    for (const RgbQuad& entry : bitmap.Colors()) EXPECT_EQ(entry, RgbQuad{});
}

TEST(FrameBitmapTest, OneBitFrameLaysOutRowsBottomUp) {
    // 3 x 2 with indices 1, 0, 1 / 0, 1, 1.
    std::unique_ptr<GifFrame> frame = MakeFrame(3, 2, 1, test::LiteralData({1, 0, 1, 0, 1, 1}));
    Bitmap bitmap;
    bool damaged = true;
    ASSERT_TRUE(MakeIndexedFrameBitmap(*frame, FrameReading::Window, bitmap, damaged));
    EXPECT_EQ(bitmap.Stride(), 4u);
    EXPECT_EQ(bitmap.Bits()[4], 0xA0);
    EXPECT_EQ(bitmap.Bits()[0], 0x60);
}

TEST(FrameBitmapTest, DamagedDataStillGivesAPicture) {
    std::unique_ptr<GifFrame> frame = MakeFrame(2, 2, 2, {1, 2, 0x8C, 0x55, 0});
    Bitmap bitmap;
    ASSERT_TRUE(MakeFrameBitmap(*frame, bitmap));
    EXPECT_TRUE(frame->Damaged);
    EXPECT_EQ(bitmap.BitsPerPixel(), 24);
    EXPECT_EQ(bitmap.Row(1)[2], 0);  // entry 0 everywhere
}

// The window reads as it always has; read as browsers read it, a code no
// encoder sends is damage, and 12-bit codes from the start are not.
TEST(FrameBitmapTest, ReadingAsBrowsersCountsOtherDamage) {
    test::CodePacker aboveNext;  // clear, 1, 7 (beyond the next code, 6), end
    for (uint32_t code : {4, 1, 7, 5}) aboveNext.Add(code, 3);
    test::CodePacker wide;  // clear, 1, 0, 1, end: minimum code size 11
    for (uint32_t code : {2048, 1, 0, 1, 2049}) wide.Add(code, 12);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool windowDamaged;
        bool browsersDamaged;
    };
    const Case cases[] = {
        {"Sound", test::LiteralData({1, 0, 1, 1}), false, false},
        {"CodeAboveTheNext", test::ImageData(2, aboveNext.Bytes()), false, true},
        {"MinimumCodeSizeEleven", test::ImageData(11, wide.Bytes()), true, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GifFrame> frame = MakeFrame(2, 2, 1, c.data);
        Bitmap window, browsers;
        ASSERT_TRUE(MakeFrameBitmap(*frame, window)) << c.name;
        EXPECT_EQ(frame->Damaged, c.windowDamaged) << c.name;
        bool damaged = !c.browsersDamaged;
        ASSERT_TRUE(MakeIndexedFrameBitmap(*frame, FrameReading::Browsers, browsers, damaged));
        EXPECT_EQ(damaged, c.browsersDamaged) << c.name;
    }
}

TEST(FrameBitmapTest, FramesWithoutPixelsOrTooLargeGiveNoBitmap) {
    struct Case {
        int32_t width, height;
        bool damaged;
    };
    for (Case c : {Case{0, 4, false}, Case{4, 0, false}, Case{65535, 65535, true}}) {
        std::unique_ptr<GifFrame> frame = MakeFrame(c.width, c.height, 2, test::LiteralData({1}));
        Bitmap bitmap;
        EXPECT_FALSE(MakeFrameBitmap(*frame, bitmap)) << c.width << " x " << c.height;
        EXPECT_TRUE(bitmap.Empty());
        EXPECT_EQ(frame->Damaged, c.damaged) << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace tavlo
