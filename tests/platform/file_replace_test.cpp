#include "platform/file_replace.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_stream.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;

// The user and group nobody of Debian, for files of another owner.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::function<void(Stream&)> Writer(const std::string& content) {
    return [content](Stream& s) { s.Write(content.data(), content.size()); };
}

struct stat StatusOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Waits until the clock that stamps files has moved past a time, so that a
// change made now gets a time of its own.
void WaitForTheClockToPass(const timespec& time) {
    timespec now{};
    do {
        std::this_thread::yield();
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec < time.tv_sec ||
             (now.tv_sec == time.tv_sec && now.tv_nsec <= time.tv_nsec));
}

// Runs replace in a child process as a user who is not root (nobody, when
// the test runs as root) and gives its outcome.
ReplaceOutcome AsNormalUser(const std::function<ReplaceOutcome()>& replace) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(100);
        }
        ::_exit(int(replace()));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 100) << "the child failed";
    return ReplaceOutcome(WEXITSTATUS(status));
}

class FileReplaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tavlo-replace-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        target_ = folder_ / "picture.png";
        MakeOriginal();
    }
    void TearDown() override { fs::remove_all(folder_); }

    void MakeOriginal() {
        WriteAll(target_, "original");
        ::chmod(target_.c_str(), 0640);
        // Long ago, so that a change within the same tick of the clock shows too.
        const timespec longAgo[2] = {{1000000000, 111}, {1000000000, 222}};
        ::utimensat(AT_FDCWD, target_.c_str(), longAgo, 0);
    }

    std::vector<std::string> FileNamesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Lets a user who is not root work in the folder.
    void OpenFolderToAll() { ::chmod(folder_.c_str(), 0777); }

    fs::path folder_, target_;
};

TEST_F(FileReplaceTest, ReplacesContentAndKeepsPermissions) {
    for (const mode_t mode : {0640, 0600, 0755, 0604}) {
        ::chmod(target_.c_str(), mode);
        ASSERT_TRUE(ReplaceFile(target_, Writer("new"))) << std::oct << mode;
        EXPECT_EQ(ReadAll(target_), "new");
        EXPECT_EQ(StatusOf(target_).st_mode & 07777, mode);
        EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"picture.png"});
    }
}

TEST_F(FileReplaceTest, CreatesAMissingFile) {
    fs::path fresh = folder_ / "fresh.png";
    ASSERT_TRUE(ReplaceFile(fresh, Writer("abc")));
    EXPECT_EQ(ReadAll(fresh), "abc");
}

// Somebody makes the file while the new one is being written: a file that
// must be new leaves theirs and cleans up after itself.
TEST_F(FileReplaceTest, ANewFileNeverTakesThePlaceOfOneMadeMeanwhile) {
    const fs::path fresh = folder_ / "fresh.png";
    ReplaceOptions options;
    options.Rename = RenameWithoutReplacing;
    const ReplaceOutcome outcome = TryReplaceFile(
        fresh,
        [&](Stream& out) {
            WriteAll(fresh, "theirs");
            out.Write("ours", 4);
        },
        options);
    EXPECT_EQ(outcome, ReplaceOutcome::WriteFailed);
    EXPECT_EQ(ReadAll(fresh), "theirs");
    EXPECT_EQ(FileNamesIn(folder_), (std::vector<std::string>{"fresh.png", "picture.png"}));
    fs::remove(fresh);
    EXPECT_EQ(TryReplaceFile(fresh, Writer("ours"), options), ReplaceOutcome::Replaced);
    EXPECT_EQ(ReadAll(fresh), "ours");
}

TEST_F(FileReplaceTest, FailuresLeaveTheOriginalUntouched) {
    fs::path missingFolder = folder_ / "no-such-folder" / "x.png";
    EXPECT_FALSE(ReplaceFile(missingFolder, Writer("x")));
    EXPECT_FALSE(ReplaceFile(folder_, Writer("x")));
    EXPECT_EQ(ReadAll(target_), "original");
    EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"picture.png"});
}

// Somebody saves into the file while the new content is being made: the
// newer file wins, whatever way it was written.
TEST_F(FileReplaceTest, LeavesAFileThatChangedSinceItWasRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        const char* left;  // what the file holds afterwards
    };
    const Case cases[] = {
        {"saved as a new file",
         [](const fs::path& file) {
             WriteAll(file.string() + ".new", "newer");
             fs::rename(file.string() + ".new", file);
         },
         "newer"},
        {"appended to",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary | std::ios::app) << " and more";
         },
         "original and more"},
        {"rewritten at the same size", [](const fs::path& file) { WriteAll(file, "ORIGINAL"); },
         "ORIGINAL"},
        {"rewritten at the same size, its modification time set back",
         [](const fs::path& file) {
             const struct stat before = StatusOf(file);
             WaitForTheClockToPass(before.st_ctim);
             WriteAll(file, "Original");
             const timespec times[] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, file.c_str(), times, 0);
         },
         "Original"},
        {"removed", [](const fs::path& file) { fs::remove(file); }, ""},
    };
    for (const Case& c : cases) {
        MakeOriginal();
        ReplaceOptions options;
        options.Original = IdentityOf(target_);
        ASSERT_TRUE(options.Original);

        const ReplaceOutcome outcome = TryReplaceFile(
            target_,
            [&](Stream& stream) {
                c.change(target_);
                stream.Write("optimized", 9);
            },
            options);

        EXPECT_EQ(outcome, ReplaceOutcome::ChangedMeanwhile) << c.name;
        EXPECT_EQ(ReadAll(target_), c.left) << c.name;
        const size_t filesLeft = fs::exists(target_) ? 1 : 0;
        EXPECT_EQ(FileNamesIn(folder_).size(), filesLeft) << c.name << ": a temporary file stayed";
    }
}

TEST_F(FileReplaceTest, ReplacesAFileThatStayedAsItWasRead) {
    ReplaceOptions options;
    options.Original = IdentityOf(target_);
    EXPECT_EQ(TryReplaceFile(target_, Writer("optimized"), options), ReplaceOutcome::Replaced);
    EXPECT_EQ(ReadAll(target_), "optimized");
}

TEST_F(FileReplaceTest, KeepsTheTimesWhenAsked) {
    const struct stat before = StatusOf(target_);
    ReplaceOptions options;
    options.KeepTimes = true;
    ASSERT_EQ(TryReplaceFile(target_, Writer("kept"), options), ReplaceOutcome::Replaced);
    const struct stat kept = StatusOf(target_);
    EXPECT_EQ(kept.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(kept.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(kept.st_atim.tv_sec, before.st_atim.tv_sec);

    ASSERT_TRUE(ReplaceFile(target_, Writer("saved")));
    EXPECT_GT(StatusOf(target_).st_mtim.tv_sec, before.st_mtim.tv_sec) << "a save is a new time";
}

// A symbolic link stays a link, and the file it leads to gets the content.
TEST_F(FileReplaceTest, ReplacesTheTargetOfALink) {
    fs::create_directories(folder_ / "links");
    struct Case {
        const char* name;
        fs::path link;
        fs::path leadsTo;  // as written in the link
    };
    const Case cases[] = {
        {"absolute", folder_ / "absolute.png", target_},
        {"relative, from another folder", folder_ / "links" / "relative.png", "../picture.png"},
        {"link to a link", folder_ / "links" / "second.png", "relative.png"},
    };
    for (const Case& c : cases) fs::create_symlink(c.leadsTo, c.link);
    for (const Case& c : cases) {
        ASSERT_TRUE(ReplaceFile(c.link, Writer(c.name))) << c.name;
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.name;
        EXPECT_EQ(fs::read_symlink(c.link), c.leadsTo) << c.name;
        EXPECT_EQ(ReadAll(target_), c.name);
        EXPECT_EQ(StatusOf(target_).st_mode & 07777, 0640u) << c.name;
    }
    EXPECT_EQ(FileNamesIn(folder_ / "links"),
              (std::vector<std::string>{"relative.png", "second.png"}));

    const fs::path nowhere = folder_ / "nowhere.png";
    fs::create_symlink("missing.png", nowhere);
    EXPECT_FALSE(ReplaceFile(nowhere, Writer("x"))) << "a link to nowhere";
    EXPECT_TRUE(fs::is_symlink(nowhere));
    EXPECT_FALSE(fs::exists(folder_ / "missing.png"));
}

TEST_F(FileReplaceTest, RefusesAFileWithOtherHardLinks) {
    fs::create_hard_link(target_, folder_ / "other-name.png");
    EXPECT_EQ(TryReplaceFile(target_, Writer("new"), {}), ReplaceOutcome::HardLinked);
    EXPECT_EQ(ReadAll(target_), "original");
    EXPECT_EQ(ReadAll(folder_ / "other-name.png"), "original");
    EXPECT_EQ(StatusOf(target_).st_nlink, 2u);
}

// The temporary name must fit wherever the file's own name fits.
TEST_F(FileReplaceTest, ReplacesFilesWithTheLongestNames) {
    for (const size_t length : {100, 241, 242, 250, 255}) {
        const fs::path file = folder_ / (std::string(length - 4, 'n') + ".png");
        WriteAll(file, "original");
        EXPECT_TRUE(ReplaceFile(file, Writer("new"))) << length << " bytes";
        EXPECT_EQ(ReadAll(file), "new") << length << " bytes";
        fs::remove(file);
    }
    EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"picture.png"});
}

// A process killed between naming its temporary file and the rename leaves
// the file behind; a later replacement in the folder removes it, and only it:
// not files of a running process, nor files of names Tavlo never writes.
TEST_F(FileReplaceTest, RemovesTemporaryFilesOfProcessesThatEnded) {
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string ofEnded = ".tavlo-tmp-" + std::to_string(ended);
    const std::string stale = ofEnded + "-0";
    const std::string running = ".tavlo-tmp-" + std::to_string(::getppid()) + "-3";
    const std::vector<std::string> others = {
        running, ".tavlo-tmp-x-0", ".tavlo-tmp-12", "a.tavlo-tmp-1-0",
        // Only std::to_string's numbers, below the attempts a save makes, and nothing after.
        ofEnded + "-0.png", ofEnded + "-0-saved", ofEnded + "-", ofEnded + "-01", ofEnded + "-1000",
        ofEnded + "--1", ".tavlo-tmp-0" + std::to_string(ended) + "-2"};
    WriteAll(folder_ / stale, "left by a killed save");
    for (const std::string& name : others) WriteAll(folder_ / name, "not ours to remove");
    fs::create_directory(folder_ / (ofEnded + "-1"));

    ASSERT_TRUE(ReplaceFile(target_, Writer("new")));

    std::vector<std::string> want = others;
    want.push_back(ofEnded + "-1");
    want.push_back("picture.png");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(FileNamesIn(folder_), want);
}

// Extended attributes carry, among others, access control lists.
TEST_F(FileReplaceTest, KeepsExtendedAttributes) {
    // An access control list that also lets user 1234 read: version 2, then
    // entries of tag, permissions and id (little-endian).
    const std::vector<uint8_t> acl = {
        2,    0, 0, 0,                          // version
        0x01, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,  // owner rw-
        0x02, 0, 4, 0, 0xd2, 0x04, 0,    0,     // user 1234 r--
        0x04, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,  // group r--
        0x10, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,  // mask r--
        0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff,  // others ---
    };
    const std::string comment = "drawn by hand";
    struct Attribute {
        const char* name;
        std::string value;
    };
    const std::vector<Attribute> attributes = {
        {"user.comment", comment},
        {"system.posix_acl_access", std::string(acl.begin(), acl.end())},
    };
    std::vector<Attribute> set;
    for (const Attribute& a : attributes) {
        if (::setxattr(target_.c_str(), a.name, a.value.data(), a.value.size(), 0) == 0) {
            set.push_back(a);
        } else if (errno != ENOTSUP) {
            ADD_FAILURE() << "cannot set " << a.name << ": " << std::strerror(errno);
        }
    }
    if (set.empty()) GTEST_SKIP() << "this file system has no extended attributes";
    const mode_t mode = StatusOf(target_).st_mode & 07777;

    ASSERT_TRUE(ReplaceFile(target_, Writer("new")));

    for (const Attribute& a : set) {
        std::string value(256, '\0');
        const ssize_t size = ::getxattr(target_.c_str(), a.name, value.data(), value.size());
        ASSERT_GE(size, 0) << a.name << " is lost";
        value.resize(size_t(size));
        EXPECT_EQ(value, a.value) << a.name;
    }
    EXPECT_EQ(StatusOf(target_).st_mode & 07777, mode);
}

TEST_F(FileReplaceTest, ANormalUserMayNotReplaceAWriteProtectedFile) {
    OpenFolderToAll();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(target_.c_str(), kNobody, kNoGroup), 0);
    }
    ::chmod(target_.c_str(), 0444);
    EXPECT_EQ(AsNormalUser([&] { return TryReplaceFile(target_, Writer("new"), {}); }),
              ReplaceOutcome::NotWritable);
    EXPECT_EQ(ReadAll(target_), "original");
    EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"picture.png"});
}

// A user who may write a file of another owner (in a folder open to all)
// cannot give a new file that owner: the file stays as it is.
TEST_F(FileReplaceTest, ANormalUserMayNotTakeOverAFileOfAnotherOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another owner";
    OpenFolderToAll();
    ::chmod(target_.c_str(), 0666);
    EXPECT_EQ(AsNormalUser([&] { return TryReplaceFile(target_, Writer("new"), {}); }),
              ReplaceOutcome::OwnerNotKept);
    EXPECT_EQ(ReadAll(target_), "original");
    EXPECT_EQ(StatusOf(target_).st_uid, 0u);
    EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"picture.png"});
}

TEST_F(FileReplaceTest, RootKeepsOwnerGroupAndPermissions) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    for (const Case& c : {Case{kNobody, kNoGroup, 0640}, Case{kNobody, 0, 0400},
                          Case{0, kNoGroup, 0444}, Case{kNobody, kNoGroup, 02750}}) {
        ASSERT_EQ(::chown(target_.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(target_.c_str(), c.mode), 0);
        ASSERT_TRUE(ReplaceFile(target_, Writer("new"))) << std::oct << c.mode;
        const struct stat status = StatusOf(target_);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.group);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
    }
}

TEST(ReplaceFailureTextTest, NamesTheFileAndSaysItWasNotChanged) {
    for (const ReplaceOutcome outcome :
         {ReplaceOutcome::WriteFailed, ReplaceOutcome::NotWritable, ReplaceOutcome::OwnerNotKept,
          ReplaceOutcome::HardLinked, ReplaceOutcome::ChangedMeanwhile}) {
        const std::string text = ReplaceFailureText(outcome, "/home/me/a.png");
        EXPECT_NE(text.find("/home/me/a.png"), std::string::npos) << text;
        EXPECT_NE(text.find("not change"), std::string::npos) << text;
    }
}

TEST(FileStreamTest, OpenReadRefusesFoldersAndMissingFiles) {
    EXPECT_EQ(FileStream::OpenRead("/nonexistent/file.png"), nullptr);
    EXPECT_EQ(FileStream::OpenRead("/tmp"), nullptr);
}

}  // namespace
}  // namespace tavlo
