/*
 * Tests how an image file's kind is chosen from its path, and how reading and failure reporting
 * follow that kind. ImageFileKindOf is checked on paths alone. The read tests write tiny PNG, GIF
 * and BMP files into a per-process temporary folder, read each into a PngImage, and then check its
 * size or the text ReadFailureText gives for it.
 */
#include "app/open/image_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "gif/gif_test_support.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PngFileBuilder;

TEST(ImageFileKindTest, FollowsTheLastExtensionInAnyCase) {
    struct Case {
        const char* path;
        ImageFileKind want;
    };
    // Only the part after the last dot of the last path component counts, and case is ignored.
    // Anything that is not bmp or gif falls back to Png, including a file with no extension and a
    // folder named like a GIF.
    const Case cases[] = {
        {"picture.bmp", ImageFileKind::Bmp},     {"picture.BMP", ImageFileKind::Bmp},
        {"picture.png.bmp", ImageFileKind::Bmp}, {"dir/photo.Gif", ImageFileKind::Gif},
        {"picture.png", ImageFileKind::Png},     {"photo.jpg", ImageFileKind::Png},
        {"readme", ImageFileKind::Png},          {"pictures.gif/readme", ImageFileKind::Png},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageFileKindOf(c.path), c.want) << c.path;
}

// A 2 x 1 24-bit bottom-up Windows bitmap, its one row padded to 8 bytes.
Bytes TinyBmp() {
    // File header: "BM", the file size 14 + 40 + 8 = 62, a reserved word, and the pixel offset 54.
    // The 40-byte information header follows.
    Bytes bytes = {'B', 'M'};
    const auto little = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
    };
    little(14 + 40 + 8, 4);
    little(0, 4);
    little(14 + 40, 4);
    little(40, 4);
    little(2, 4);   // width
    little(1, 4);   // height
    little(1, 2);   // planes
    little(24, 2);  // bits per pixel
    // The six zero fields are compression, image size, the two resolutions and the two colour
    // counts.
    for (int i = 0; i < 6; ++i) little(0, 4);
    // Two 3-byte pixels take 6 bytes, and two zero bytes pad the row to 8, a multiple of 4.
    bytes.insert(bytes.end(), {10, 20, 30, 40, 50, 60, 0, 0});
    return bytes;
}

Bytes TinyGif() {
    test::GifBuilder gif;
    // A 2 x 2 screen holding one 2 x 2 image; the ';' byte ends the GIF.
    gif.Screen("89a", 2, 2, 2).Image(2, 2, test::LiteralData({1, 2, 3, 0})).Raw({';'});
    return gif.Bytes();
}

Bytes TinyPng() {
    return PngFileBuilder().Ihdr(1, 1, 8, 0).Idat(testing::kTinyGreyRows).Iend().Build();
}

class ReadImageFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders. TearDown removes the folder with everything written into it.
        folder_ = fs::temp_directory_path() / ("tavlo-open-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = folder_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed back to be read.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    fs::path folder_;
};

TEST_F(ReadImageFileTest, ReadsEachKindIntoAPicture) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"tiny.png", TinyPng(), 1, 1},
        {"tiny.GIF", TinyGif(), 2, 2},
        {"tiny.bmp", TinyBmp(), 2, 1},
        {"tiny.png.bmp", TinyBmp(), 2, 1},
    };
    for (const Case& c : cases) {
        PngImage image;
        // "tiny.png.bmp" shows that reading follows the last extension, just as ImageFileKindOf
        // does.
        EXPECT_TRUE(ReadImageFile(image, Write(c.name, c.bytes))) << c.name;
        EXPECT_EQ(image.ErrorCode, NoError) << c.name;
        EXPECT_EQ(image.Width(), c.width) << c.name;
        EXPECT_EQ(image.Height(), c.height) << c.name;
    }
}

TEST_F(ReadImageFileTest, AFailureIsToldInTheWordsOfItsKind) {
    Bytes cutAfterImageData = TinyPng();
    // IEND is 12 bytes (length, name, no data, CRC). Cutting them off leaves a file that ends
    // right after its image data.
    cutAfterImageData.resize(cutAfterImageData.size() - 12);
    test::GifBuilder noFrame;
    noFrame.Screen("89a", 2, 2, 2).Raw({';'});
    struct Case {
        const char* name;
        std::optional<Bytes> bytes;  // none: the file does not exist
        std::string want;            // the path stands for "@"
    };
    // Paths of kind Png, even a JPEG, a name with no extension or a missing file, fail in PNG
    // wording. GIF and BMP failures name the path instead.
    const Case cases[] = {
        {"photo.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0}, "PNG Error: Invalid header."},
        {"readme", Bytes{'h', 'i'}, "PNG Error: Invalid header."},
        {"missing.png", std::nullopt, "PNG Error: Invalid header."},
        {"cut.png", cutAfterImageData, "PNG Error: Unexpected end of image."},
        {"png.gif", TinyPng(), "@ is not a GIF image that Tavlo can read."},
        {"empty.gif", noFrame.Bytes(), "@ is not a GIF image that Tavlo can read."},
        {"png.bmp", TinyPng(), "@ is not a BMP image that Tavlo can read."},
    };
    for (const Case& c : cases) {
        const std::string path = c.bytes ? Write(c.name, *c.bytes) : (folder_ / c.name).string();
        PngImage image;
        EXPECT_FALSE(ReadImageFile(image, path)) << c.name;
        std::string want = c.want;
        // Only a leading '@' is replaced, and it is replaced with the full path that was read.
        if (want.front() == '@') want.replace(0, 1, path);
        EXPECT_EQ(ReadFailureText(image, path), want) << c.name;
    }
}

}  // namespace
}  // namespace tavlo
