/*
 * Checks PixelFormat's pixel size, row length, filter distance and depth validity for colour types
 * and depths, including invalid pairs. It also checks that row lengths for the widest width do not
 * overflow 32 bits.
 */
#include "png/codec/pixel_format.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(PixelFormat, SizesAndValidityOfEveryKindOfPixel) {
    struct Case {
        uint8_t colourType, depth;
        uint32_t bits;
        uint64_t rowBytesOf5;
        uint32_t distance;
        bool valid;
    };
    // RowBytes rounds bits up: 5 one-bit pixels take 1 byte, and 5 four-bit ones take 20 bits, or
    // 3 bytes. Distance is whole bytes per pixel, but at least 1. Invalid pairs still report bits,
    // such as 12 for 4-bit truecolour, while the unknown types 1 and 7 give 0.
    const Case cases[] = {
        {0, 1, 1, 1, 1, true},    {0, 2, 2, 2, 1, true},    {0, 16, 16, 10, 2, true},
        {3, 4, 4, 3, 1, true},    {3, 8, 8, 5, 1, true},    {3, 16, 16, 10, 2, false},
        {2, 8, 24, 15, 3, true},  {2, 16, 48, 30, 6, true}, {2, 4, 12, 8, 1, false},
        {4, 8, 16, 10, 2, true},  {4, 16, 32, 20, 4, true}, {6, 8, 32, 20, 4, true},
        {6, 16, 64, 40, 8, true}, {6, 1, 4, 3, 1, false},   {1, 8, 0, 0, 1, false},
        {7, 8, 0, 0, 1, false},   {0, 3, 3, 2, 1, false},   {0, 0, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        const PixelFormat format{c.colourType, c.depth, 0};
        const std::string name =
            "type " + std::to_string(c.colourType) + " depth " + std::to_string(c.depth);
        EXPECT_EQ(format.BitsPerPixel(), c.bits) << name;
        EXPECT_EQ(format.RowBytes(5), c.rowBytesOf5) << name;
        EXPECT_EQ(format.FilterDistance(), c.distance) << name;
        EXPECT_EQ(format.HasValidDepth(), c.valid) << name;
    }
}

TEST(PixelFormat, TheWidestRows) {
    // The widest row a header can ask for does not overflow.
    EXPECT_EQ((PixelFormat{6, 16, 0}).RowBytes(0xFFFFFFFFu), uint64_t(0xFFFFFFFFu) * 8);
    // 0xFFFFFFFF one-bit pixels round up to 2 to the 29th bytes.
    EXPECT_EQ((PixelFormat{0, 1, 0}).RowBytes(0xFFFFFFFFu), uint64_t(0x20000000u));
}

}  // namespace
}  // namespace tavlo
