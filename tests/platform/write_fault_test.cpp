// An in-place save must leave the old file exactly as it was whenever the
// new one cannot be written completely: when the first write fails, when a
// write fails halfway, when the data only fails on its way to the disk, when
// the disk is full, and when the final rename fails. Every failure is
// reported, and no temporary file stays behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/stream.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes) byte = uint8_t(random());
    return bytes;
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

std::vector<std::string> FileNamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes the new content the way an encoder does: in pieces, never looking
// at whether a write worked.
std::function<void(Stream&)> Writer(const Bytes& content) {
    return [&content](Stream& stream) {
        for (size_t at = 0; at < content.size(); at += 4000)
            stream.Write(content.data() + at, std::min<size_t>(4000, content.size() - at));
    };
}

int FailingRename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

// Where the writing stops working.
enum class Fault { FileSizeLimit, Rename };

struct FaultCase {
    const char* name;
    Fault fault;
    rlim_t fileSizeLimit;  // bytes a file may grow to, for FileSizeLimit
    size_t newSize;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteFaultTest : public ::testing::TestWithParam<FaultCase> {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tavlo-write-fault-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        target_ = folder_ / "picture.png";
        WriteAll(target_, original_);
        ::chmod(target_.c_str(), 0640);
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &savedLimit_), 0);
        // Over the limit a write fails with EFBIG instead of killing us.
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    }

    void TearDown() override {
        ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
        std::signal(SIGXFSZ, savedSignal_);
        fs::remove_all(folder_);
    }

    void LimitFileSize(rlim_t bytes) {
        rlimit limit = savedLimit_;
        limit.rlim_cur = bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }

    const Bytes original_ = Noise(150000, 1);
    fs::path folder_, target_;
    rlimit savedLimit_{};
    void (*savedSignal_)(int) = SIG_DFL;
};

TEST_P(WriteFaultTest, LeavesTheOriginalByteForByte) {
    const FaultCase& c = GetParam();
    const Bytes content = Noise(c.newSize, 2);
    if (c.fault == Fault::FileSizeLimit) LimitFileSize(c.fileSizeLimit);
    ReplaceOptions options;
    if (c.fault == Fault::Rename) options.Rename = FailingRename;

    EXPECT_EQ(TryReplaceFile(target_, Writer(content), options), ReplaceOutcome::WriteFailed);

    ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
    EXPECT_TRUE(ReadAll(target_) == original_) << "the original changed";
    struct stat info {};
    ASSERT_EQ(::stat(target_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"picture.png"});

    // The same save works once the fault is gone, so the test did not pass
    // for some other reason.
    ASSERT_TRUE(ReplaceFile(target_, Writer(content)));
    EXPECT_TRUE(ReadAll(target_) == content);
}

// The file stream buffers 64 KiB: a small file first meets the fault when it
// is flushed, a large one in the middle of writing.
INSTANTIATE_TEST_SUITE_P(
    Faults, WriteFaultTest,
    ::testing::Values(FaultCase{"FirstWriteFails", Fault::FileSizeLimit, 0, 300000},
                      FaultCase{"FailsHalfway", Fault::FileSizeLimit, 150000, 300000},
                      FaultCase{"FailsOneByteShort", Fault::FileSizeLimit, 299999, 300000},
                      FaultCase{"SmallFileFailsWhenFlushed", Fault::FileSizeLimit, 1000, 5000},
                      FaultCase{"RenameFails", Fault::Rename, 0, 300000}),
    [](const auto& info) { return std::string(info.param.name); });

// A real full disk: a small memory file system mounted in a mount namespace
// of this test's own, so nothing outside sees it. Needs the right to mount.
class FullDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tavlo-full-disk-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tavlo-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=512k,mode=0700") != 0) {
            GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
        }
        mounted_ = true;
        target_ = folder_ / "picture.png";
        WriteAll(target_, original_);
        ASSERT_TRUE(ReadAll(target_) == original_);
    }

    void TearDown() override {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        fs::remove_all(folder_);
    }

    // Fills the file system until at most `leave` bytes are free.
    void Fill(size_t leave) {
        const fs::space_info space = fs::space(folder_);
        ASSERT_GT(space.available, leave);
        std::ofstream filler(folder_ / "filler", std::ios::binary);
        const Bytes block(4096, 0x55);
        for (size_t free = space.available; free > leave; free -= block.size())
            filler.write(reinterpret_cast<const char*>(block.data()), long(block.size()));
    }

    const Bytes original_ = Noise(100000, 3);
    fs::path folder_, target_;
    bool mounted_ = false;
};

TEST_F(FullDiskTest, NoRoomAtAllLeavesTheOriginal) {
    Fill(0);
    EXPECT_FALSE(ReplaceFile(target_, Writer(Noise(100000, 4))));
    EXPECT_TRUE(ReadAll(target_) == original_) << "the original changed";
    EXPECT_EQ(FileNamesIn(folder_), (std::vector<std::string>{"filler", "picture.png"}));
}

TEST_F(FullDiskTest, RoomForHalfLeavesTheOriginal) {
    Fill(60000);
    EXPECT_FALSE(ReplaceFile(target_, Writer(Noise(120000, 5))));
    EXPECT_TRUE(ReadAll(target_) == original_) << "the original changed";
    EXPECT_EQ(FileNamesIn(folder_), (std::vector<std::string>{"filler", "picture.png"}));

    // A new file that fits is written in full.
    const Bytes smaller = Noise(40000, 6);
    ASSERT_TRUE(ReplaceFile(target_, Writer(smaller)));
    EXPECT_TRUE(ReadAll(target_) == smaller);
}

}  // namespace
}  // namespace tavlo
