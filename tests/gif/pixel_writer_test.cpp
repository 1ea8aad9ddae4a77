#include "gif/pixel_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavlo {
namespace {

struct InterlaceCase {
    int32_t height;
    std::vector<int32_t> order;  // image rows in the order they are filled
};

class InterlaceTest : public testing::TestWithParam<InterlaceCase> {};

// One pixel per row, 8 bits: the k-th value written names the row it landed in.
TEST_P(InterlaceTest, RowsArriveInPassOrder) {
    const InterlaceCase& c = GetParam();
    const size_t stride = 4;
    std::vector<uint8_t> buffer(stride * size_t(c.height), 0xEE);
    PixelWriter writer(1, c.height, 8, stride, true, buffer.data());
    for (size_t k = 0; k < c.order.size(); ++k) {
        ASSERT_FALSE(writer.Complete()) << "complete after " << k << " rows";
        writer.Write(uint8_t(k));
    }
    EXPECT_TRUE(writer.Complete());
    for (size_t k = 0; k < c.order.size(); ++k) {
        const int32_t row = c.order[k];
        // Rows are stored bottom-up.
        EXPECT_EQ(buffer[size_t(c.height - 1 - row) * stride], k) << "image row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, InterlaceTest,
                         testing::Values(InterlaceCase{1, {0}}, InterlaceCase{2, {0, 1}},
                                         InterlaceCase{3, {0, 2, 1}},
                                         InterlaceCase{10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}));

TEST(PixelWriterTest, PacksOneBitPixelsLeftmostHighest) {
    // A 3 x 2 frame: indices 1, 0, 1 in the first image row land in the last stored row.
    std::vector<uint8_t> buffer(8, 0xFF);
    PixelWriter writer(3, 2, 1, 4, false, buffer.data());
    for (uint8_t index : {1, 0, 1, 0, 1, 1}) writer.Write(index);
    EXPECT_TRUE(writer.Complete());
    EXPECT_EQ(buffer[4], 0xA0);
    EXPECT_EQ(buffer[0], 0x60);
}

TEST(PixelWriterTest, PacksFourBitPixelsHighNibbleFirst) {
    std::vector<uint8_t> buffer(4, 0xFF);
    PixelWriter writer(3, 1, 4, 4, false, buffer.data());
    for (uint8_t index : {0xA, 0x5, 0xC}) writer.Write(index);
    EXPECT_EQ(buffer[0], 0xA5);
    EXPECT_EQ(buffer[1], 0xC0);
    writer.Write(0x3);  // past the last row: ignored
    EXPECT_EQ(buffer[1], 0xC0);
}

TEST(PixelWriterTest, EmptyFrameWritesNothing) {
    for (auto [width, height] : {std::pair{0, 4}, std::pair{4, 0}}) {
        PixelWriter writer(width, height, 8, 0, false, nullptr);
        EXPECT_TRUE(writer.Complete());
        writer.Write(1);
    }
}

}  // namespace
}  // namespace tavlo
