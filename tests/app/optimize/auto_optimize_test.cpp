/*
 * Tests AutoOptimize, which takes a file path and reports problems through a message callback. For
 * a PNG file it rewrites the same path with only critical chunks, not interlaced, and with the
 * same decoded rows. For a missing file, another kind or a broken PNG, it returns false, gives
 * exactly one message and leaves the file's bytes as they were. Files live in a per-process
 * temporary folder removed after each test.
 */
#include "app/optimize/auto_optimize.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/memory_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PngFileBuilder;
using testing::SplitChunks;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole file is read as bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// A 16 x 16 palette picture with ancillary chunks, stored interlaced.
Bytes PalettePicture() {
    Bytes rows;
    for (int y = 0; y < 16; ++y) {
        rows.push_back(0);
        // Each row is filter byte 0 followed by 16 indices (x * y) % 4. For example, x = 3, y = 5
        // gives 15 % 4 = 3, so all four palette entries appear.
        for (int x = 0; x < 16; ++x) rows.push_back(uint8_t((x * y) % 4));
    }
    Bytes interlaced;  // built by loading and saving interlaced through our own encoder
    PngImage image;
    Bytes sequential = PngFileBuilder()
                           .Ihdr(16, 16, 8, 3)
                           .Chunk("PLTE", {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255})
                           .Chunk("tRNS", {0})
                           .Idat(rows)
                           .Chunk("tEXt", {'k', 0, 'v'})
                           .Iend()
                           .Build();
    MemoryReadStream in(sequential);
    image.LoadFromStream(in);
    // Saving the loaded image with InterlaceMethod 1 yields an interlaced file, which gives
    // AutoOptimize interlacing to remove.
    image.InterlaceMethod = 1;
    MemoryStream out;
    image.SaveToStream(out);
    return out.Bytes();
}

class AutoOptimizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tavlo-auto-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the automatic mode; returns its result and collects its messages.
    bool Run(const fs::path& path) {
        PngImage image;
        // Each message is appended to messages_, so a test can require none or exactly one.
        return AutoOptimize(image, path, [this](const std::string& m) { messages_.push_back(m); });
    }

    fs::path folder_;
    std::vector<std::string> messages_;
};

TEST_F(AutoOptimizeTest, RewritesThePictureStrippedAndNonInterlaced) {
    // The upper-case extension shows that PNG is recognised whatever its case.
    const fs::path path = folder_ / "picture.PNG";
    const Bytes original = PalettePicture();
    WriteFile(path, original);
    ASSERT_TRUE(Run(path));
    EXPECT_TRUE(messages_.empty());

    const Bytes written = ReadFile(path);
    std::vector<std::string> names;
    for (const auto& chunk : SplitChunks(written)) names.push_back(chunk.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    // Byte 12 of the IHDR data is the interlace method, after width (4), height (4), depth, colour
    // type, compression and filter.
    EXPECT_EQ(SplitChunks(written)[0].Data[12], 0) << "interlace method";

    PngImage before, after;
    MemoryReadStream beforeStream(original), afterStream(written);
    before.LoadFromStream(beforeStream);
    after.LoadFromStream(afterStream);
    ASSERT_EQ(after.ErrorCode, NoError);
    const IhdrChunk& a = *before.Header();
    const IhdrChunk& b = *after.Header();
    // The decoded rows, RowStride times Height bytes, must match, so the rewrite may change the
    // stored data but not the pixels.
    EXPECT_EQ(Bytes(a.Bits, a.Bits + a.RowStride * a.Height), Bytes(b.Bits, b.Bits + b.RowStride * b.Height));
}

TEST_F(AutoOptimizeTest, RefusalsLeaveFilesUntouched) {
    struct Case {
        const char* name;
        Bytes content;  // empty: no file
        const char* message;
    };
    const Bytes picture = PalettePicture();
    // GIF and extensionless names are refused by name even with PNG content. The cut file lacks
    // its final 12 bytes, the IEND chunk.
    const Case cases[] = {
        {"missing.png", {}, "File not found."},
        {"picture.gif", picture, "Automatic optimization works only for PNG images."},
        {"picture", picture, "Automatic optimization works only for PNG images."},
        {"text.png", Bytes{'h', 'e', 'l', 'l', 'o'}, "PNG Error: Invalid header."},
        {"cut.png", Bytes(picture.begin(), picture.end() - 12),
         "PNG Error: Unexpected end of image."},
    };
    for (const Case& c : cases) {
        messages_.clear();
        const fs::path path = folder_ / c.name;
        // Empty content means nothing is written, which is how the missing-file case is made.
        if (!c.content.empty()) WriteFile(path, c.content);
        EXPECT_FALSE(Run(path)) << c.name;
        EXPECT_EQ(messages_, std::vector<std::string>{c.message}) << c.name;
        if (!c.content.empty()) {
            // A refused file must still hold exactly the bytes written.
            EXPECT_EQ(ReadFile(path), c.content) << c.name;
        }
    }
    // A folder path is refused too; its message is not checked.
    EXPECT_FALSE(Run(folder_)) << "a folder is no file";
}

}  // namespace
}  // namespace tavlo
