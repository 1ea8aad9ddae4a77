// A BMP header may declare a picture of billions of pixels. Plain rows must
// all be in the file; run-length data may skip any part of the picture, so
// a large run-length picture must bring at least one byte of file per 1024
// bytes of picture. Refusals happen before the picture is made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "platform/bitmap.h"
#include "platform/memory_stream.h"

namespace tavlo {
namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A BMP file image with an info header, a grey colour table for depths up
// to 8 and the given pixel bytes.
Bytes BuildBmp(int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t compression,
               const Bytes& pixels) {
    const uint32_t tableBytes = bitsPerPixel <= 8 ? 4u << bitsPerPixel : 0;
    const uint32_t offset = 14 + 40 + tableBytes;
    Bytes file{'B', 'M'};
    Put(file, offset + uint32_t(pixels.size()), 4);
    Put(file, 0, 4);
    Put(file, offset, 4);
    Put(file, 40, 4);
    Put(file, uint32_t(width), 4);
    Put(file, uint32_t(height), 4);
    Put(file, 1, 2);
    Put(file, bitsPerPixel, 2);
    Put(file, compression, 4);
    for (int i = 0; i < 5; ++i) Put(file, 0, 4);
    for (uint32_t i = 0; i < tableBytes / 4; ++i) Put(file, i * 0x010101, 4);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Run-length rows of one colour: runs of 250 pixels, an end of line after
// each row, an end of picture after the last.
Bytes SolidRunLengths(int32_t width, int32_t height) {
    Bytes data;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; x += 250)
            data.insert(data.end(), {uint8_t(std::min(250, width - x)), 7});
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    return data;
}

const Bytes kEndAtOnce = {0, 1};

struct LimitCase {
    const char* name;
    int32_t width, height;
    uint16_t bitsPerPixel;
    uint32_t compression;
    Bytes pixels;
    bool loads;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class BmpLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(BmpLimitTest, LargePicturesNeedTheirData) {
    const LimitCase& c = GetParam();
    const Bytes file = BuildBmp(c.width, c.height, c.bitsPerPixel, c.compression, c.pixels);
    const uint64_t before = test::PeakResidentBytes();
    Bitmap bitmap;
    MemoryReadStream stream(file);
    EXPECT_EQ(bitmap.LoadFromStream(stream), c.loads);
    if (c.loads) {
        EXPECT_EQ(bitmap.Width(), c.width);
        return;
    }
    const uint64_t touched = test::PeakResidentBytes() - before;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_LE(touched, test::TouchBudget(0)) << "have " << touched << " bytes touched";
}

constexpr uint32_t kRle8 = 1, kRle4 = 2;

INSTANTIATE_TEST_SUITE_P(
    Pictures, BmpLimitTest,
    ::testing::Values(
        LimitCase{"PlainRowsMissing", 70000, 30000, 24, 0, Bytes(64, 0), false},
        LimitCase{"PlainRowsBeyondWhatMayBeHeld", 100000, 100000, 32, 0, Bytes(64, 0), false},
        LimitCase{"RunLengthsEndingAHugePictureAtOnce", 60000, 60000, 8, kRle8, kEndAtOnce, false},
        LimitCase{"RunLengthsSkippingAWidePicture", 2424839, 246, 4, kRle4,
                  Bytes{0, 2, 255, 200, 0, 1}, false},
        LimitCase{"RunLengthsEndingASmallPictureAtOnce", 8000, 8000, 8, kRle8, kEndAtOnce, true},
        LimitCase{"RunLengthsFillingALargePicture", 9000, 9000, 8, kRle8,
                  SolidRunLengths(9000, 9000), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo
