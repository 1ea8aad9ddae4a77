// A PNG header may declare up to 65535 x 65535 pixels in a file of a few
// dozen bytes. Pictures beyond what may be held are refused from the header
// alone; pictures that may be held, but whose data is missing, end with an
// error without the picture ever being written out. The limit is set here,
// not taken from the machine, and is far above what touching nothing may
// cost, so that writing out the picture would show.

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "peak_memory.h"
#include "platform/memory_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"
#include "png_file_builder.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::PngFileBuilder;

// Just holds a one-bit picture of the largest size (8192 bytes a row).
constexpr uint64_t kPictureLimit = uint64_t(512) << 20;

// Truecolour rows of the widest picture: 65535 pixels padded to 4 bytes.
constexpr uint64_t kWidestColourRow = 196608;

// The most rows of that width the limit allows.
constexpr uint32_t kRowsAtTheLimit = uint32_t(kPictureLimit / kWidestColourRow);

// With strict overcommit a reservation of this size may fail even though
// nothing would be touched; the load then ends with SizeExceedsRange too.
bool ReservationsMayFail() {
    std::ifstream policy("/proc/sys/vm/overcommit_memory");
    int mode = 0;
    return policy >> mode && mode == 2;
}

struct HugeCase {
    const char* name;
    uint32_t width, height;
    uint8_t depth, colourType, interlace;
    bool refusedByHeader;
};

void PrintTo(const HugeCase& c, std::ostream* out) {
    *out << c.name;
}

class HugePictureTest : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugePictureTest, IsRefusedOrFailsWithoutTouchingIt) {
    const HugeCase& c = GetParam();
    // Two rows' worth of image data: far less than the picture needs.
    const Bytes rows(size_t(PixelFormat{c.colourType, c.depth}.RowBytes(c.width) + 1) * 2, 0);
    const Bytes file = PngFileBuilder()
                           .Ihdr(c.width, c.height, c.depth, c.colourType, c.interlace)
                           .Idat(rows)
                           .Iend()
                           .Build();

    const uint64_t before = test::PeakResidentBytes();
    PngImage image;
    image.Limits.PictureBytes = kPictureLimit;
    MemoryReadStream stream(file);
    image.LoadFromStream(stream);
    const uint64_t touched = test::PeakResidentBytes() - before;

    if (c.refusedByHeader) {
        EXPECT_EQ(image.ErrorCode, SizeExceedsRange);
        ASSERT_NE(image.Header(), nullptr);
        EXPECT_EQ(image.Header()->Bits, nullptr);
    } else {
        EXPECT_NE(image.ErrorCode, NoError);
        if (!ReservationsMayFail()) {
            EXPECT_NE(image.ErrorCode, SizeExceedsRange);
        }
    }
    const uint64_t declared =
        DibRowStride(c.width, SectionBitsPerPixel(c.colourType, c.depth)) * c.height;
    EXPECT_LE(touched, test::TouchBudget(declared)) << "have " << touched << " bytes touched";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, HugePictureTest,
    ::testing::Values(HugeCase{"RgbaOfTheLargestSize", 65535, 65535, 8, 6, 0, true},
                      HugeCase{"SixteenBitRgbOfTheLargestSize", 65535, 65535, 16, 2, 1, true},
                      HugeCase{"ColourJustOverTheLimit", 65535, kRowsAtTheLimit + 1, 8, 2, 0, true},
                      HugeCase{"ColourAtTheLimit", 65535, kRowsAtTheLimit, 8, 2, 0, false},
                      HugeCase{"InterlacedColourAtTheLimit", 65535, kRowsAtTheLimit, 8, 2, 1,
                               false},
                      HugeCase{"OneBitPaletteOfTheLargestSize", 65535, 65535, 1, 3, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo
