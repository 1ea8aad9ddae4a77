// Raw pictures: every picture of both corpora read at full precision and
// written again at every filter type and both interlace methods gives back
// exactly its samples.
#include "png/codec/raw_picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../corpus_files.h"
#include "../png_file_builder.h"
#include "platform/memory_stream.h"
#include "png/codec/same_picture.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// The error code is dropped; a failed read shows as an empty optional.
std::optional<RawPicture> Read(const Bytes& file) {
    MemoryReadStream stream(file);
    PngErrorCode error = NoError;
    return ReadRawPicture(stream, error);
}

TEST(RawPicture, EveryCorpusPictureSurvivesEveryFilterAndInterlaceMethod) {
    const std::vector<fs::path> files = testing::IntactCorpusFiles();
    // More than 50 files are required, so a missing corpus fails instead of passing with nothing
    // checked.
    ASSERT_GT(files.size(), 50u);
    for (const fs::path& path : files) {
        const Bytes original = testing::ReadFileBytes(path);
        const std::optional<RawPicture> picture = Read(original);
        ASSERT_TRUE(picture) << path;
        // Each run allows one filter type only. Up is also written at level 0 and Average in
        // 7-byte chunks, so stored streams and many small chunks are read back too.
        for (uint8_t interlace : {0, 1}) {
            for (uint8_t filter = 0; filter <= 4; ++filter) {
                RawEncoding encoding;
                encoding.Filters = FilterSet(1u << filter);
                encoding.InterlaceMethod = interlace;
                encoding.Level = filter == 2 ? 0 : 6;
                encoding.ChunkSize = filter == 3 ? 7 : 65535;
                MemoryStream written;
                WriteRawPicture(*picture, encoding, written);
                const std::optional<RawPicture> again = Read(written.Bytes());
                ASSERT_TRUE(again)
                    << path << " filter " << int(filter) << " interlace " << int(interlace);
                // The rows must match byte for byte, and the file must also compare as the same
                // picture as the original.
                ASSERT_EQ(again->Rows, picture->Rows) << path << " filter " << int(filter);
                MemoryReadStream a(original), b(written.Bytes());
                ASSERT_EQ(ComparePictureFiles(a, b), PictureMatch::Same) << path;
            }
        }
    }
}

TEST(RawPicture, KeepsPaletteAndTransparency) {
    // Three palette entries, two transparency entries, and the 2-bit indices 0, 1, 2 packed with
    // two padding bits into 0b00011000.
    const Bytes file = testing::PngFileBuilder()
                           .Ihdr(3, 1, 2, 3)
                           .Chunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9})
                           .Chunk("tRNS", {0, 128})
                           .Idat({0, 0b00011000})
                           .Iend()
                           .Build();
    const std::optional<RawPicture> picture = Read(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Format.Palette, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(picture->Format.Transparency, (Bytes{0, 128}));
    EXPECT_EQ(picture->Rows, (Bytes{0b00011000}));
    MemoryStream written;
    // Written with the default encoding settings.
    WriteRawPicture(*picture, {}, written);
    MemoryReadStream a(file), b(written.Bytes());
    EXPECT_EQ(ComparePictureFiles(a, b), PictureMatch::Same);
}

}  // namespace
}  // namespace tavlo
