/*
 * Checks that BitsPerPixel counts the bits of one pixel as the file stores it, from its colour
 * type and depth. Each case builds a one-pixel PNG, loads it from memory and compares. An image
 * that never loaded gives 0.
 */
#include "app/open/bits_per_pixel.h"

#include <gtest/gtest.h>

#include "platform/memory_stream.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::PngFileBuilder;

TEST(BitsPerPixelTest, CountsTheSamplesOfTheFileNotOfThePictureHeld) {
    struct Case {
        uint8_t colourType, depth;
        Bytes rows;  // one pixel, filter None
        int want;
    };
    // Each row is filter byte 0 followed by one pixel's samples. For example, type 2 at depth 8
    // gives 3 x 8 = 24 bits, and type 6 at depth 16 gives 4 x 16 = 64. A palette pixel (type 3)
    // counts as its 8-bit index, and the file needs a PLTE chunk for it.
    const Case cases[] = {
        {0, 2, {0, 0x40}, 2}, {0, 16, {0, 1, 2}, 16}, {2, 8, {0, 1, 2, 3}, 24},
        {3, 8, {0, 0}, 8},    {4, 8, {0, 1, 2}, 16},  {6, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 64},
    };
    for (const Case& c : cases) {
        PngFileBuilder file;
        file.Ihdr(1, 1, c.depth, c.colourType);
        if (c.colourType == 3) file.Chunk("PLTE", {1, 2, 3});
        const Bytes bytes = file.Idat(c.rows).Iend().Build();
        MemoryReadStream stream(bytes);
        PngImage image;
        image.LoadFromStream(stream);
        ASSERT_EQ(image.ErrorCode, NoError) << int(c.colourType) << "/" << int(c.depth);
        EXPECT_EQ(BitsPerPixel(image), c.want) << int(c.colourType) << "/" << int(c.depth);
    }
    EXPECT_EQ(BitsPerPixel(PngImage()), 0);
}

}  // namespace
}  // namespace tavlo
