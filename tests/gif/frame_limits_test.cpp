// A GIF image descriptor may declare 65535 x 65535 pixels whatever data
// follows. Frames beyond what may be held give no bitmap; large frames whose
// data could not fill them even at best give none either, since making their
// bitmap would write out the whole picture for a few bytes of file. Damaged
// and unfinished frames of any size otherwise give their pictures.

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gif/frame_bitmap.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_test_support.h"
#include "peak_memory.h"
#include "platform/memory_stream.h"

namespace tavlo {
namespace {

// Image data (minimum code size 2) for `pixels` pixels of one colour. Each
// code names the entry the decoder is about to add, which stands for the
// previous string plus one more pixel, so the strings grow by one pixel a
// code up to the full table, whose last entry is then sent again and again.
std::vector<uint8_t> SolidData(uint64_t pixels, uint8_t colour = 0) {
    test::CodePacker codes;
    uint32_t width = 3, next = 6, length = 1;
    codes.Add(4, width);  // clear
    codes.Add(colour, width);
    uint64_t written = 1;
    while (written < pixels) {
        if (next < 4096) {
            codes.Add(next, width);
            ++length;
            if (++next == 1u << width && width < 12) ++width;
        } else {
            codes.Add(4095, width);
        }
        written += length;
    }
    codes.Add(5, width);  // end
    return test::ImageData(2, codes.Bytes());
}

std::vector<uint8_t> GifWithOneFrame(uint16_t width, uint16_t height,
                                     const std::vector<uint8_t>& data) {
    return test::GifBuilder().Screen("89a", 4, 4, 2).Image(width, height, data).Raw({';'}).Bytes();
}

struct HugeFrameCase {
    const char* name;
    uint16_t width, height;
};

void PrintTo(const HugeFrameCase& c, std::ostream* out) {
    *out << c.name;
}

class HugeFrameTest : public ::testing::TestWithParam<HugeFrameCase> {};

TEST_P(HugeFrameTest, GivesNoBitmapWithoutTouchingIt) {
    const HugeFrameCase& c = GetParam();
    const std::vector<uint8_t> file =
        GifWithOneFrame(c.width, c.height, test::LiteralData({1, 2, 3}));

    const uint64_t before = test::PeakResidentBytes();
    GifImage gif;
    MemoryReadStream stream(file);
    ASSERT_TRUE(gif.LoadFromStream(stream));
    ASSERT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(gif.CurrentBitmap(), nullptr);
    const uint64_t touched = test::PeakResidentBytes() - before;

    EXPECT_TRUE(gif.Frame(0)->Damaged);
    EXPECT_TRUE(gif.Damaged);
    // The indexed picture at 4 bits per pixel is what may get reserved.
    EXPECT_LE(touched, test::TouchBudget(uint64_t(c.width) * c.height / 2))
        << "have " << touched << " bytes touched";
}

INSTANTIATE_TEST_SUITE_P(Frames, HugeFrameTest,
                         ::testing::Values(HugeFrameCase{"LargestSize", 65535, 65535},
                                           HugeFrameCase{"TwoGigabytesAtTwentyFourBits", 30000,
                                                         30000},
                                           HugeFrameCase{"VeryWide", 65535, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line lies at 64 MiB of 24-bit picture; 4700 x 4760 is just over it,
// 4700 x 4759 just under. Over it, the data must be able to fill the frame;
// whether it does is another matter. Tested on the indexed picture, before
// the costly step to 24 bits.
constexpr uint16_t kEdgeWidth = 4700;

struct EdgeCase {
    const char* name;
    uint16_t height;
    uint64_t filled;  // pixels the data spells out
    bool made;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.name;
}

class LargeFrameEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(LargeFrameEdgeTest, OnlyLargeFramesWithTooLittleDataAreRefused) {
    const EdgeCase& c = GetParam();
    auto frame = std::make_unique<GifFrame>(nullptr);
    frame->Width = kEdgeWidth;
    frame->Height = c.height;
    frame->ColorBits = 2;
    frame->SetPalette({4, std::vector<GifRgb>(4)});
    frame->Data = SolidData(c.filled);
    Bitmap bitmap;
    bool damaged = false;
    EXPECT_EQ(MakeIndexedFrameBitmap(*frame, FrameReading::Window, bitmap, damaged), c.made);
    EXPECT_EQ(bitmap.Empty(), !c.made);
    EXPECT_EQ(damaged, !c.made);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LargeFrameEdgeTest,
    ::testing::Values(EdgeCase{"TooLittleDataUnderTheLine", 4759, 2, true},
                      EdgeCase{"TooLittleDataOverTheLine", 4760, 2, false},
                      EdgeCase{"HalfFilledOverTheLine", 4760, uint64_t(kEdgeWidth) * 2380, true},
                      EdgeCase{"CompleteOverTheLine", 4760, uint64_t(kEdgeWidth) * 4760, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A large file cut short in its image data still shows what it holds, like
// a small one.
TEST(UnfinishedFrameTest, LargeFileCutShortGivesItsPartialPicture) {
    constexpr uint16_t kHeight = 4760;
    std::vector<uint8_t> file =
        GifWithOneFrame(kEdgeWidth, kHeight, SolidData(uint64_t(kEdgeWidth) * kHeight / 2, 3));
    file.resize(file.size() - 100);  // in the middle of the image data
    GifImage gif;
    MemoryReadStream stream(file);
    ASSERT_TRUE(gif.LoadFromStream(stream));
    const Bitmap* bitmap = gif.CurrentBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(gif.Frame(0)->Damaged);
    EXPECT_EQ(bitmap->Width(), kEdgeWidth);
    EXPECT_EQ(bitmap->Height(), kHeight);
    EXPECT_EQ(bitmap->BitsPerPixel(), 24);
    // Blue of entry 3 at the top, entry 0 where the data never reached.
    EXPECT_EQ(bitmap->Row(0)[0], 9);
    EXPECT_EQ(bitmap->Row(kHeight - 1)[0], 0);
}

TEST(UnfinishedFrameTest, SmallDamagedFramesStillGiveTheirPicture) {
    const std::vector<uint8_t> file = GifWithOneFrame(1000, 800, test::LiteralData({1, 2, 3}));
    GifImage gif;
    MemoryReadStream stream(file);
    ASSERT_TRUE(gif.LoadFromStream(stream));
    const Bitmap* bitmap = gif.CurrentBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 1000);
    EXPECT_EQ(bitmap->BitsPerPixel(), 24);
}

// A frame may take a dozen bytes of file, so what a frame holds once loaded
// must stay within a small multiple of its bytes: a file of many tiny frames
// must not make the reader hold far more than the file. Resident memory
// before and after the load tells what the frames hold. Memory that earlier
// tests freed is handed back first, so that reusing it cannot hide growth.
uint64_t ResidentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE));
}

// AddressSanitizer pads every allocation and shadows it, which about doubles
// what small blocks cost.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kHeldPerFileByte = 40;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uint64_t kHeldPerFileByte = 40;
#else
constexpr uint64_t kHeldPerFileByte = 20;
#endif
#else
constexpr uint64_t kHeldPerFileByte = 20;
#endif

struct ManyFramesCase {
    const char* name;
    uint8_t localBits;  // a local table of 2^localBits entries in each frame
    bool graphicControl;
};

void PrintTo(const ManyFramesCase& c, std::ostream* out) {
    *out << c.name;
}

class ManyFramesTest : public ::testing::TestWithParam<ManyFramesCase> {};

TEST_P(ManyFramesTest, HoldMemoryInProportionToTheirBytes) {
    const ManyFramesCase& c = GetParam();
    constexpr int32_t kFrames = 40000;
    test::GifBuilder builder;
    builder.Screen("89a", 1, 1, 2);
    const std::vector<uint8_t> data = test::LiteralData({1});
    for (int32_t i = 0; i < kFrames; ++i) {
        if (c.graphicControl) builder.GraphicControl(0x01, 0, 1);
        builder.Image(1, 1, data, c.localBits);
    }
    const std::vector<uint8_t> file = builder.Raw({';'}).Bytes();

    const uint64_t before = ResidentBytes();
    GifImage gif;
    MemoryReadStream stream(file);
    ASSERT_TRUE(gif.LoadFromStream(stream));
    const uint64_t held = ResidentBytes() - before;
    ASSERT_EQ(gif.FrameCount(), kFrames);

    // Each frame holding a colour table or a bitmap of its own would take
    // about two kilobytes, several times this budget for a 15 to 23 byte
    // frame. A few megabytes on top cover the allocator's own bookkeeping.
    EXPECT_LE(held, file.size() * kHeldPerFileByte + (uint64_t(4) << 20))
        << "have " << held << " bytes held for " << file.size() << " bytes of file";

    // The results stay those of a frame with its own copy of the table.
    const GifFrame* last = gif.Frame(kFrames - 1);
    const int32_t tableSize = c.localBits ? 1 << c.localBits : 4;
    EXPECT_EQ(last->Palette().Count, tableSize);
    EXPECT_EQ(last->Palette().Color(1), 0x030201u);
    EXPECT_EQ(last->TransparentIndex, c.graphicControl ? 1 : -1);
    const Bitmap* bitmap = gif.Frame(kFrames / 2)->FrameBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Row(0)[0], 3);
    EXPECT_EQ(bitmap->Row(0)[2], 1);
}

INSTANTIATE_TEST_SUITE_P(Frames, ManyFramesTest,
                         ::testing::Values(ManyFramesCase{"GlobalTable", 0, false},
                                           ManyFramesCase{"TwoColourLocalTables", 1, false},
                                           ManyFramesCase{"GraphicControlEach", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo
