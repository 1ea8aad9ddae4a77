#include "platform/memory_limits.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tavlo {
namespace {

namespace fs = std::filesystem;

class CgroupMemoryLimitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tavlo-cgroup-" + std::to_string(::getpid()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void Put(const std::string& relative, const std::string& content) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << content << "\n";
    }

    fs::path root_;
};

TEST_F(CgroupMemoryLimitTest, ReadsTheGroupsLimitInEitherVersion) {
    Put("app.slice/memory.max", "1073741824");
    EXPECT_EQ(CgroupMemoryLimit("0::/app.slice\n", root_), 1073741824u) << "version 2";

    fs::remove_all(root_ / "app.slice");
    Put("memory/docker/abc/memory.limit_in_bytes", "536870912");
    EXPECT_EQ(CgroupMemoryLimit("9:pids:/\n4:memory:/docker/abc\n0::/\n", root_), 536870912u)
        << "version 1";
}

TEST_F(CgroupMemoryLimitTest, TakesTheLowestAndIgnoresWhatSetsNoLimit) {
    Put("memory.max", "max");
    EXPECT_EQ(CgroupMemoryLimit("0::/\n", root_), std::nullopt);
    Put("memory/memory.limit_in_bytes", "2147483648");
    Put("user/memory.max", "1048576");
    EXPECT_EQ(CgroupMemoryLimit("0::/user\n", root_), 1048576u);
    EXPECT_EQ(CgroupMemoryLimit("garbage", root_), 2147483648u);
}

}  // namespace
}  // namespace tavlo
