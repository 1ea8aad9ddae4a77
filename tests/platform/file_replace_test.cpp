#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_stream.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tavlo-replace-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        target_ = folder_ / "picture.png";
        std::ofstream(target_, std::ios::binary) << "original";
        ::chmod(target_.c_str(), 0640);
    }
    void TearDown() override { fs::remove_all(folder_); }

    size_t FilesInFolder() const {
        return size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_, target_;
};

TEST_F(FileReplaceTest, ReplacesContentAndKeepsPermissions) {
    ASSERT_TRUE(ReplaceFile(target_, [](Stream& s) { s.Write("new", 3); }));
    EXPECT_EQ(ReadAll(target_), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(FileReplaceTest, CreatesAMissingFile) {
    fs::path fresh = folder_ / "fresh.png";
    ASSERT_TRUE(ReplaceFile(fresh, [](Stream& s) { s.Write("abc", 3); }));
    EXPECT_EQ(ReadAll(fresh), "abc");
}

TEST_F(FileReplaceTest, FailuresLeaveTheOriginalUntouched) {
    fs::path missingFolder = folder_ / "no-such-folder" / "x.png";
    EXPECT_FALSE(ReplaceFile(missingFolder, [](Stream& s) { s.Write("x", 1); }));
    EXPECT_FALSE(ReplaceFile(folder_, [](Stream& s) { s.Write("x", 1); }));
    EXPECT_EQ(ReadAll(target_), "original");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST(FileStreamTest, OpenReadRefusesFoldersAndMissingFiles) {
    EXPECT_EQ(FileStream::OpenRead("/nonexistent/file.png"), nullptr);
    EXPECT_EQ(FileStream::OpenRead("/tmp"), nullptr);
}

}  // namespace
}  // namespace tavlo
