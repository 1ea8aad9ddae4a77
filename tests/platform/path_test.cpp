/*
 * Checks the path helpers against tables of expected results: the extension comes back
 * lower-cased, and it counts only when a dot falls inside the file name itself.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(PathTest, ExtensionAndReplacement) {
    struct Case {
        const char* path;
        const char* extension;
        const char* asPng;
    };
    const Case cases[] = {
        {"image.png", "png", "image.png"},
        {"/a/b/Picture.GIF", "gif", "/a/b/Picture.png"},
        {"picture.png.bmp", "bmp", "picture.png.png"},
        {"readme", "", "readme.png"},
        {"/dir.v2/readme", "", "/dir.v2/readme.png"},
        {"archive.", "", "archive.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
        EXPECT_EQ(ReplaceExtension(c.path, ".png"), c.asPng) << c.path;
    }
}

TEST(PathTest, FolderAndName) {
    EXPECT_EQ(FolderOf("/a/b/c.png"), "/a/b");
    EXPECT_EQ(FolderOf("/c.png"), "/");
    EXPECT_EQ(FolderOf("c.png"), "");
    EXPECT_EQ(FileNameOf("/a/b/c.png"), "c.png");
}

}  // namespace
}  // namespace tavlo
