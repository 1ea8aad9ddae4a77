/*
 * Tests Bitmap creation, pixel export and conversion on hand-built pictures. Create must refuse
 * sizes and depths it cannot hold and leave the bitmap empty. ReadPixels copies into the layout a
 * caller's BitmapInfo describes: it keeps indices and the colour table when the depths match,
 * widens to 24 bits on request and refuses other layouts. ConvertTo24Bits keeps the stored
 * orientation.
 */
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavlo {
namespace {

TEST(BitmapTest, CreateRefusesWhatItCannotHold) {
    struct Case {
        int32_t width, height;
        uint16_t bits;
        bool made;
    };
    const Case cases[] = {
        {3, 2, 24, true},          {3, -2, 1, true},
        {1, 1, 32, true},          {0, 2, 24, false},
        {3, 0, 24, false},         {-1, 2, 24, false},
        {3, 2, 2, false},          {3, 2, 0, false},
        {3, INT32_MIN, 8, false},  {INT32_MAX, INT32_MAX, 32, false},
        {70000, 70000, 24, false},
    };
    for (const Case& c : cases) {
        Bitmap bitmap;
        EXPECT_EQ(bitmap.Create(c.width, c.height, c.bits), c.made)
            << c.width << " x " << c.height << " x " << c.bits;
        EXPECT_EQ(bitmap.Empty(), !c.made);
        if (!c.made) {
            EXPECT_EQ(bitmap.Width(), 0);
        }
    }
}

TEST(BitmapTest, CreateIsZeroFilledWithPaddedRows) {
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, -3, 24));
    // Five 24-bit pixels take 15 bytes, padded to the next multiple of 4, so 16; three such rows
    // are the 48 bytes checked to be zero.
    EXPECT_EQ(bitmap.Stride(), 16u);
    EXPECT_EQ(bitmap.Height(), -3);
    for (size_t i = 0; i < 48; ++i) ASSERT_EQ(bitmap.Bits()[i], 0);
    // Top-down: row 0 is the first in memory.
    EXPECT_EQ(bitmap.Row(0), bitmap.Bits());
}

// A 3 x 2 4-bit bitmap: top row indices 1, 2, 3, bottom row 4, 5, 6.
Bitmap FourBitPicture(int32_t height) {
    Bitmap bitmap;
    EXPECT_TRUE(bitmap.Create(3, height, 4));
    // Entry i is {i, 16 i, 7, 0}, so a pixel of index i widened to 24 bits reads i, 16 i, 7.
    for (int i = 0; i < 16; ++i) bitmap.Colors()[size_t(i)] = {uint8_t(i), uint8_t(16 * i), 7, 0};
    // Two 4-bit indices to a byte, high nibble first: 0x12, 0x30 hold 1, 2, 3 and a zero pad
    // nibble.
    bitmap.Row(0)[0] = 0x12;
    bitmap.Row(0)[1] = 0x30;
    bitmap.Row(1)[0] = 0x45;
    bitmap.Row(1)[1] = 0x60;
    return bitmap;
}

TEST(BitmapTest, ReadPixelsKeepsIndicesAndTable) {
    for (int32_t height : {2, -2}) {
        const Bitmap bitmap = FourBitPicture(height);
        BitmapInfo info;
        info.Header.Width = 3;
        info.Header.Height = 2;  // bottom-up whatever the bitmap's own order
        info.Header.BitCount = 4;
        info.Colors.fill({9, 9, 9, 9});
        std::vector<uint8_t> bits(8, 0xEE);
        ASSERT_TRUE(bitmap.ReadPixels(info, bits.data()));
        // Rows are padded to 4 bytes, and with the positive info height the bottom row 4, 5, 6
        // comes first, whichever order the bitmap keeps.
        EXPECT_EQ(bits, (std::vector<uint8_t>{0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0}));
        EXPECT_EQ(info.Colors[15], (RgbQuad{15, 240, 7, 0}));
        // Entries past the sixteen a 4-bit table holds come back zeroed, not as the 9s filled in
        // before.
        EXPECT_EQ(info.Colors[16], RgbQuad{});
    }
}

TEST(BitmapTest, ReadPixelsWidensToTwentyFourBits) {
    const Bitmap bitmap = FourBitPicture(2);
    BitmapInfo info;
    info.Header.Width = 3;
    info.Header.Height = -2;  // top-down
    info.Header.BitCount = 24;
    std::vector<uint8_t> bits(24, 0xEE);
    ASSERT_TRUE(bitmap.ReadPixels(info, bits.data()));
    EXPECT_EQ(std::vector<uint8_t>(bits.begin(), bits.begin() + 9),
              (std::vector<uint8_t>{1, 16, 7, 2, 32, 7, 3, 48, 7}));
    EXPECT_EQ(std::vector<uint8_t>(bits.begin() + 12, bits.begin() + 21),
              (std::vector<uint8_t>{4, 64, 7, 5, 80, 7, 6, 96, 7}));
}

TEST(BitmapTest, ReadPixelsRefusesOtherLayouts) {
    const Bitmap bitmap = FourBitPicture(2);
    struct Case {
        int32_t width, height;
        uint16_t bits;
    };
    // Each case differs from the 3 x 2 picture in width or height, or asks for a depth other than
    // the bitmap's own 4 or 24.
    for (Case c : {Case{4, 2, 24}, Case{3, 3, 24}, Case{3, 2, 8}, Case{3, 2, 1}, Case{3, 2, 16}}) {
        BitmapInfo info;
        info.Header.Width = c.width;
        info.Header.Height = c.height;
        info.Header.BitCount = c.bits;
        std::vector<uint8_t> bits(64);
        EXPECT_FALSE(bitmap.ReadPixels(info, bits.data()))
            << c.width << " " << c.height << " " << c.bits;
    }
    BitmapInfo info;
    info.Header.BitCount = 24;
    EXPECT_FALSE(Bitmap().ReadPixels(info, nullptr));
}

TEST(BitmapTest, ConvertKeepsOrientation) {
    Bitmap bitmap = FourBitPicture(-2);
    ASSERT_TRUE(bitmap.ConvertTo24Bits());
    EXPECT_EQ(bitmap.BitsPerPixel(), 24);
    EXPECT_EQ(bitmap.Height(), -2);
    EXPECT_EQ(bitmap.Row(0)[0], 1);
    EXPECT_EQ(bitmap.Row(1)[0], 4);
    EXPECT_EQ(bitmap.Bits()[0], 1);
    EXPECT_FALSE(Bitmap().ConvertTo24Bits());
}

}  // namespace
}  // namespace tavlo
