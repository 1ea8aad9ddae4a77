#include "platform/canvas.h"

#include <gtest/gtest.h>

#include "platform/painted_canvas.h"

namespace tavlo {
namespace {

Canvas Numbered(int width, int height) {
    return test::PaintedCanvas(width, height, [](int x, int y) { return uint32_t(y * 16 + x); });
}

TEST(CanvasTest, NewCanvasIsBlackWithTheFourthByteSet) {
    Canvas canvas(3, 2);
    EXPECT_EQ(canvas.Stride(), 12u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(canvas.Pixel(x, y), 0u);
            EXPECT_EQ(canvas.Row(y)[4 * x + 3], 255);
        }
    }
}

TEST(CanvasTest, FillPatternRepeatsTheTileFromTheOrigin) {
    Canvas tile = Numbered(2, 3);
    Canvas canvas(5, 7);
    canvas.FillPattern(tile);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(canvas.Pixel(x, y), tile.Pixel(x % 2, y % 3)) << x << "," << y;
        }
    }
}

TEST(CanvasTest, BlitDibReadsEveryLayoutAndRowOrder) {
    BitmapInfo info;
    info.Colors[0] = {0x01, 0x02, 0x03, 0};
    info.Colors[1] = {0x11, 0x12, 0x13, 0};
    info.Colors[5] = {0x51, 0x52, 0x53, 0};
    struct Case {
        uint16_t bitsPerPixel;
        int32_t height;
        std::vector<uint8_t> bits;  // two rows of 4 bytes
        uint32_t topLeft, topRight, bottomLeft;
    };
    const Case cases[] = {
        {1, 2, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, 0x131211, 0x030201, 0x030201},
        {4, 2, {0x01, 0, 0, 0, 0x50, 0, 0, 0}, 0x535251, 0x030201, 0x030201},
        {8, -2, {5, 1, 0, 0, 1, 0, 0, 0}, 0x535251, 0x131211, 0x131211},
        {24, 1, {0xAA, 0xBB, 0xCC, 0x11, 0x22, 0x33, 0, 0}, 0xCCBBAA, 0x332211, 0},
    };
    for (const Case& c : cases) {
        info.Header.Width = 2;
        info.Header.Height = c.height;
        info.Header.BitCount = c.bitsPerPixel;
        Canvas canvas(3, 2);
        BlitDib(canvas, 0, 0, info, c.bits.data());
        EXPECT_EQ(canvas.Pixel(0, 0), c.topLeft) << c.bitsPerPixel << " bits";
        EXPECT_EQ(canvas.Pixel(1, 0), c.topRight) << c.bitsPerPixel << " bits";
        EXPECT_EQ(canvas.Pixel(0, 1), c.bottomLeft) << c.bitsPerPixel << " bits";
        EXPECT_EQ(canvas.Pixel(2, 0), 0u) << "right of the picture";
    }
}

}  // namespace
}  // namespace tavlo
