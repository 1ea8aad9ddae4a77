// The held picture made from the rows of a strict read, as the automatic
// mode makes it, and the proof that it shows the file's picture.
#include "png/held/strict_rows.h"

#include <gtest/gtest.h>

#include "../corpus_files.h"
#include "../png_file_builder.h"
#include "platform/memory_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::PngFileBuilder;

Bytes HeldBytes(const PngImage& image) {
    const IhdrChunk& h = *image.Header();
    Bytes held(h.Bits, h.Bits + size_t(h.RowStride) * h.Height);
    if (h.Alpha) held.insert(held.end(), h.Alpha, h.Alpha + size_t(h.Width) * h.Height);
    return held;
}

// A file read once: the strict reader's rows placed by the forgiving load.
struct ReadOnce {
    explicit ReadOnce(const Bytes& file) : strict(file), reader(strict), rows(reader) {
        if (reader.Open() != NoError) return;
        MemoryReadStream lenient(file);
        image.LoadFromStrictRead(lenient, rows);
        whole = image.ErrorCode == NoError && reader.Finish() == NoError;
    }

    MemoryReadStream strict;
    RawRowReader reader;
    StrictRows rows;
    PngImage image;
    bool whole = false;
};

TEST(StrictRows, HoldEveryCorpusPictureAsTheWindowsLoadDoesAndTellWhenItIsExact) {
    for (const auto& png : testing::IntactCorpusFiles()) {
        const Bytes file = testing::ReadFileBytes(png);
        ReadOnce once(file);
        if (!once.whole) continue;  // refused by one of the readers
        PngImage window;
        MemoryReadStream stream(file);
        window.LoadFromStream(stream);
        ASSERT_EQ(window.ErrorCode, NoError) << png;
        EXPECT_EQ(HeldBytes(once.image), HeldBytes(window)) << png;
        HeldPictureRows held(once.image, once.reader.Format());
        MemoryReadStream again(file);
        const PictureMatch match = ComparePictureWithFile(held, again);
        EXPECT_EQ(match == PictureMatch::Same, once.rows.Exact) << png;
        // Only what holding loses makes the held picture another one.
        if (!once.rows.Exact) {
            EXPECT_TRUE(once.reader.Format().BitDepth == 16 || once.image.GammaChangesColours())
                << png;
        }
    }
}

// Filtered rows (filter None) of a 4 x 4 picture, one byte a row.
Bytes TwoBitRows() {
    return {0, 0b00011011, 0, 0b11100100, 0, 0b01010101, 0, 0b10101010};
}

TEST(StrictRows, HoldTwoBitSamplesExactlyWithTheirKeyInterlacedOrNot) {
    for (const uint8_t interlace : {0, 1}) {
        for (const uint8_t colourType : {0, 3}) {
            PngFileBuilder builder;
            builder.Ihdr(4, 4, 2, colourType, interlace);
            if (colourType == 3) builder.Chunk("PLTE", {0, 0, 0, 9, 9, 9, 80, 80, 80, 255, 0, 0});
            builder.Chunk("tRNS", colourType == 3 ? Bytes{255, 0} : Bytes{0, 2});
            // Interlaced, the passes have seven rows of one byte, padding bits and all.
            const Bytes file = builder
                                   .Idat(interlace ? Bytes{0, 0x1B, 0, 0xE4, 0, 0x55, 0, 0xAA, 0,
                                                           0x1B, 0, 0xE4, 0, 0x55}
                                                   : TwoBitRows())
                                   .Iend()
                                   .Build();
            ReadOnce once(file);
            ASSERT_TRUE(once.whole) << int(interlace) << int(colourType);
            EXPECT_TRUE(once.rows.Exact) << int(interlace) << int(colourType);
        }
    }
}

TEST(StrictRows, HoldSixteenBitsExactlyOnlyWithoutLowBytes) {
    for (const uint8_t low : {0, 1}) {
        const Bytes file =
            PngFileBuilder().Ihdr(2, 1, 16, 0).Idat({0, 200, 0, 100, low}).Iend().Build();
        ReadOnce once(file);
        ASSERT_TRUE(once.whole);
        EXPECT_EQ(once.rows.Exact, low == 0);
    }
}

}  // namespace
}  // namespace tavlo
