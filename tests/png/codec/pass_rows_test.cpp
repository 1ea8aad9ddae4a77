// Pass rows cut out of picture rows and put back, at every pixel size.
#include "png/codec/pass_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavlo {
namespace {

using Row = std::vector<uint8_t>;

TEST(PassRowsTest, CutAndPutBackAtEveryDepth) {
    const Row picture = {0b10110010, 0b01101100, 0xA5, 0x3C, 0x5A, 0xC3, 0x0F, 0xF0, 0x99, 0x42};
    const Adam7Pass& pass = Adam7Passes[3];  // every fourth pixel from the third
    for (uint32_t bits : {1u, 2u, 4u, 8u, 16u, 24u}) {
        const uint32_t pictureWidth = uint32_t(picture.size() * 8 / bits);
        const uint32_t width = PassWidth(pass, pictureWidth);
        // What the buffer held before must not show in the bits after the last pixel.
        Row passRow((width * bits + 7) / 8, 0xFF);
        ExtractPassRow(picture.data(), pass, width, bits, passRow.data());
        if (width * bits % 8) {
            EXPECT_EQ(passRow.back() & (0xFF >> (width * bits % 8)), 0) << bits << " bits";
        }
        Row placed(picture.size(), 0);
        PlacePassRow(passRow.data(), pass, width, bits, placed.data());
        for (uint32_t x = 0; x < pictureWidth; ++x) {
            const bool inPass =
                x >= pass.StartColumn && (x - pass.StartColumn) % pass.ColumnStep == 0;
            for (uint32_t bit = x * bits; bit < (x + 1) * bits; ++bit) {
                const int want = inPass ? (picture[bit / 8] >> (7 - bit % 8)) & 1 : 0;
                ASSERT_EQ((placed[bit / 8] >> (7 - bit % 8)) & 1, want)
                    << bits << " bits, pixel " << x;
            }
        }
    }
}

}  // namespace
}  // namespace tavlo
