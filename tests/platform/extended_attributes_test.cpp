#include "platform/extended_attributes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tavlo {
namespace {

namespace fs = std::filesystem;

class ExtendedAttributesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ =
            (fs::temp_directory_path() / ("tavlo-xattr-" + std::to_string(::getpid()))).string();
        std::ofstream(path_) << "x";
        // A file system without extended attributes has nothing to test.
        if (!WriteExtendedAttribute(path_, "user.tavlo-probe", "1")) GTEST_SKIP();
    }
    void TearDown() override { fs::remove(path_); }

    std::string path_;
};

TEST_F(ExtendedAttributesTest, ValueReadsBackUntilTooLongOrMissing) {
    ASSERT_TRUE(WriteExtendedAttribute(path_, "user.tavlo", "first"));
    ASSERT_TRUE(WriteExtendedAttribute(path_, "user.tavlo", "second value"));
    EXPECT_EQ(ReadExtendedAttribute(path_, "user.tavlo", 64), "second value");
    EXPECT_EQ(ReadExtendedAttribute(path_, "user.tavlo", 12), "second value");
    EXPECT_EQ(ReadExtendedAttribute(path_, "user.tavlo", 11), std::nullopt);
    EXPECT_EQ(ReadExtendedAttribute(path_, "user.other", 64), std::nullopt);
    EXPECT_EQ(ReadExtendedAttribute(path_ + "-missing", "user.tavlo", 64), std::nullopt);
    EXPECT_FALSE(WriteExtendedAttribute(path_ + "-missing", "user.tavlo", "x"));
}

}  // namespace
}  // namespace tavlo
