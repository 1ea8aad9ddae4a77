#include "app/batch/batch_mode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <regex>
#include <sstream>

#include "app/batch/batch_run.h"
#include "app/batch/batch_test_files.h"

namespace tavlo {
namespace {

using namespace test;

TEST(ThreadsPerFileTest, SpareWorkersHelpTheFewFiles) {
    struct Case {
        unsigned jobs;
        size_t files;
        unsigned want;
    };
    const Case cases[] = {{8, 1, 8},   {8, 2, 4}, {8, 3, 2}, {8, 8, 1},
                          {8, 100, 1}, {1, 1, 1}, {3, 2, 1}, {4, 0, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(ThreadsPerFile(c.jobs, c.files), c.want) << c.jobs << " " << c.files;
    }
}

class BatchModeTest : public ScratchFolderTest {
  protected:
    // The options as "tavlo --optimize ARGUMENTS" gives them.
    int Run(const std::vector<std::string>& arguments, bool terminal = false) {
        BatchOptions options;
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        NewBatchCommand(options)->parse(reversed);
        std::istringstream in;
        std::ostringstream out, err;
        const int status = RunBatchMode(options, in, out, err, terminal);
        out_ = out.str();
        err_ = err.str();
        return status;
    }

    std::string out_, err_;
};

TEST_F(BatchModeTest, DamagedFileAmongGoodOnesIsReportedAndLeftAlone) {
    for (const char* name : {"a.png", "c.png", "sub/d.png"}) WriteFile(folder_ / name, StoredPng());
    WriteFile(folder_ / "b.png", DamagedPng());
    EXPECT_EQ(Run({"-j", "2", "-r", folder_.string()}), 1);
    EXPECT_EQ(ReadFile(folder_ / "b.png"), DamagedPng());
    for (const char* name : {"a.png", "c.png", "sub/d.png"}) {
        EXPECT_LT(ReadFile(folder_ / name).size(), StoredPng().size()) << name;
    }
    const std::string a = (folder_ / "a.png").string(), c = (folder_ / "c.png").string();
    const std::string d = (folder_ / "sub/d.png").string();
    const std::string size = std::to_string(StoredPng().size());
    const std::regex lines(a + ": " + size + R"( -> \d+ bytes \(-\d+\.\d%\), \d+\.\d\d s\n)" + c +
                           ": " + size + R"( -> \d+ bytes \(-\d+\.\d%\), \d+\.\d\d s\n)" + d +
                           ": " + size + R"( -> \d+ bytes \(-\d+\.\d%\), \d+\.\d\d s\n)" +
                           R"(4 files: 3 optimized, 0 already smallest, 1 failed; )" +
                           std::to_string(3 * StoredPng().size()) +
                           R"( -> \d+ bytes \(-\d+\.\d%\) in \d+\.\d\d s\n)");
    EXPECT_TRUE(std::regex_match(out_, lines)) << out_;
    EXPECT_EQ(err_, (folder_ / "b.png").string() + ": not optimized: damaged (Invalid CRC)\n");
}

// Control characters in names reach the terminal escaped, in result
// lines, failures and notes alike; other UTF-8 stays as it is.
TEST_F(BatchModeTest, NamesAreShownWithControlCharactersEscaped) {
    WriteFile(folder_ / "caf\xc3\xa9\t.png", StoredPng());
    WriteFile(folder_ / "new\nline.png", DamagedPng());
    fs::create_directory(folder_ / "empty\x1b");
    const std::string folder = folder_.string();
    EXPECT_EQ(Run({"-j", "1", folder, (folder_ / "empty\x1b").string()}), 1);
    EXPECT_EQ(out_.rfind(folder + "/caf\xc3\xa9\\t.png: ", 0), 0u) << out_;
    EXPECT_EQ(err_, folder + "/empty\\x1b holds no PNG, GIF or BMP files\n" + folder +
                        "/new\\nline.png: not optimized: damaged (Invalid CRC)\n");
}

TEST_F(BatchModeTest, StatusZeroWhenEveryFileIsOptimizedOrAlreadySmallest) {
    WriteFile(folder_ / "a.png", StoredPng());
    WriteFile(folder_ / "tiny.gif", SmallGif(false));
    EXPECT_EQ(Run({folder_.string()}), 0) << err_;
    EXPECT_NE(out_.find("tiny.gif: " + std::to_string(SmallGif(false).size()) +
                        " bytes, already as small as Tavlo can make it, "),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find("2 files: 1 optimized, 1 already smallest, 0 failed; "), std::string::npos)
        << out_;
}

TEST_F(BatchModeTest, ConvertedAndDryRunLinesNameWhatIsWritten) {
    WriteFile(folder_ / "photo.bmp", GradientBmp());
    EXPECT_EQ(Run({"-n", folder_.string()}), 0) << err_;
    const std::string bmp = (folder_ / "photo.bmp").string();
    const std::regex line(bmp + ": " + std::to_string(GradientBmp().size()) + " -> " +
                          (folder_ / "photo.png").string() +
                          R"( \d+ bytes \(-\d+\.\d%\), would be written, \d+\.\d\d s\n.*\n)");
    EXPECT_TRUE(std::regex_match(out_, line)) << out_;
    EXPECT_FALSE(fs::exists(folder_ / "photo.png"));
}

TEST_F(BatchModeTest, QuietShowsOnlyFailures) {
    WriteFile(folder_ / "a.png", StoredPng());
    EXPECT_EQ(Run({"-q", folder_.string(), (folder_ / "gone.png").string()}, true), 1);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_, (folder_ / "gone.png").string() + ": not optimized: no such file\n");
}

TEST_F(BatchModeTest, ProgressBarOnlyOnATerminalAndClearedBeforeEachLine) {
    WriteFile(folder_ / "a.png", DamagedPng());
    WriteFile(folder_ / "b.png", DamagedPng());
    Run({"-j", "1", folder_.string()}, true);
    const std::string clear = "\r\033[K";
    const std::string a = (folder_ / "a.png").string(), b = (folder_ / "b.png").string();
    EXPECT_EQ(err_, "\r[--------------------] 0/2" + clear + a +
                        ": not optimized: damaged (Invalid CRC)\n"
                        "\r[##########----------] 1/2" +
                        clear + b +
                        ": not optimized: damaged (Invalid CRC)\n"
                        "\r[####################] 2/2" +
                        clear);
    Run({"-j", "1", folder_.string()}, false);
    EXPECT_EQ(err_.find('\r'), std::string::npos);
}

// The output folder holds only what this run wrote: two files with one
// result place, a file already there (even one nobody may write), and the
// results of an earlier run are never written over.
TEST_F(BatchModeTest, OutFolderNeverOverwritesAFileThisRunDidNotWrite) {
    const fs::path out = folder_ / "out";
    WriteFile(folder_ / "d1/x.png", StoredPng());
    WriteFile(folder_ / "d2/x.png", PngOf(Gradient(), 1));
    WriteFile(folder_ / "d3/p.bmp", GradientBmp());
    WriteFile(folder_ / "d3/p.png", StoredPng());
    WriteFile(folder_ / "d4/kept.png", StoredPng());
    const Bytes kept{'k', 'e', 'e', 'p'};
    WriteFile(out / "kept.png", kept);
    fs::permissions(out / "kept.png", fs::perms::owner_read);
    const std::vector<std::string> arguments{"-o",
                                             out.string(),
                                             (folder_ / "d1").string(),
                                             (folder_ / "d2").string(),
                                             (folder_ / "d3").string(),
                                             (folder_ / "d4").string()};
    EXPECT_EQ(Run(arguments), 1);
    const std::string x = (out / "x.png").string(), p = (out / "p.png").string();
    EXPECT_EQ(err_, (folder_ / "d2/x.png").string() + ": not optimized: " + x + " is taken by " +
                        (folder_ / "d1/x.png").string() + "\n" + (folder_ / "d3/p.png").string() +
                        ": not optimized: " + p + " is taken by " +
                        (folder_ / "d3/p.bmp").string() + "\n" +
                        (folder_ / "d4/kept.png").string() +
                        ": not optimized: " + (out / "kept.png").string() + " already exists\n");
    EXPECT_NE(out_.find("5 files: 2 optimized, 0 already smallest, 3 failed; "), std::string::npos)
        << out_;
    EXPECT_LT(ReadFile(x).size(), StoredPng().size());
    EXPECT_EQ(ReadFile(out / "kept.png"), kept);

    // A second run finds its own earlier results and leaves them too.
    const Bytes first = ReadFile(x);
    EXPECT_EQ(Run({"-o", out.string(), (folder_ / "d1").string()}), 1);
    EXPECT_EQ(err_,
              (folder_ / "d1/x.png").string() + ": not optimized: " + x + " already exists\n");
    EXPECT_EQ(ReadFile(x), first);
}

// Whatever Tavlo cannot make smaller still belongs in the output folder:
// it is copied there as it is, and counted as what was written.
TEST_F(BatchModeTest, OutFolderGetsTheFilesAlreadySmallestAsTheyAre) {
    const fs::path out = folder_ / "out";
    WriteFile(folder_ / "in/a.png", StoredPng());
    WriteFile(folder_ / "in/tiny.gif", SmallGif(false));
    EXPECT_EQ(Run({"-o", out.string(), (folder_ / "in").string()}), 0) << err_;
    EXPECT_EQ(ReadFile(out / "tiny.gif"), SmallGif(false));
    EXPECT_LT(ReadFile(out / "a.png").size(), StoredPng().size());
    EXPECT_NE(out_.find(" bytes, already as small as Tavlo can make it, copied to " +
                        (out / "tiny.gif").string() + ", "),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find("2 files: 1 optimized, 1 already smallest, 0 failed; "), std::string::npos)
        << out_;

    // The copy never takes the place of a file either.
    fs::remove(out / "a.png");
    EXPECT_EQ(Run({"-o", out.string(), (folder_ / "in").string()}), 1);
    EXPECT_EQ(err_, (folder_ / "in/tiny.gif").string() +
                        ": already as small as Tavlo can make it, not copied: " +
                        (out / "tiny.gif").string() + " already exists\n");
}

// Links inside a folder are not followed, as find does not: a picture
// outside the tree stays as it is, and each link is told. A link named by
// the user is followed.
TEST_F(BatchModeTest, LinksInFoldersAreToldAndNotFollowed) {
    const fs::path outside = folder_ / "outside.png", tree = folder_ / "tree";
    WriteFile(outside, StoredPng());
    WriteFile(tree / "a.png", StoredPng());
    fs::create_symlink(outside, tree / "link.png");
    fs::create_symlink(folder_ / "nowhere.png", tree / "dangling.png");
    fs::create_symlink(tree / "loop.png", tree / "loop.png");
    fs::create_directory_symlink(folder_, tree / "up");
    EXPECT_EQ(Run({"-r", tree.string()}), 0) << err_;
    EXPECT_EQ(ReadFile(outside), StoredPng());
    const std::string skipped = ": skipped: symbolic links in folders are not followed\n";
    EXPECT_EQ(err_, (tree / "dangling.png").string() + skipped + (tree / "link.png").string() +
                        skipped + (tree / "loop.png").string() + skipped + (tree / "up").string() +
                        skipped);
    EXPECT_NE(out_.find("1 file: 1 optimized"), std::string::npos) << out_;

    EXPECT_EQ(Run({(tree / "link.png").string()}), 0) << err_;
    EXPECT_LT(ReadFile(outside).size(), StoredPng().size());
    EXPECT_TRUE(fs::is_symlink(tree / "link.png"));
}

TEST_F(BatchModeTest, FolderWithoutPicturesSaysWhy) {
    WriteFile(folder_ / "top/sub/a.png", StoredPng());
    const std::string top = (folder_ / "top").string();
    EXPECT_EQ(Run({top}), 0);
    EXPECT_EQ(err_, top + " holds no PNG, GIF or BMP files; its subfolders are read with -r\n");
    EXPECT_EQ(Run({"-r", top}), 0);
    EXPECT_EQ(err_, "");
}

// Root reads every folder: the folder is read as nobody then.
class AsOrdinaryUser {
  public:
    AsOrdinaryUser() : wasRoot_(::geteuid() == 0) {
        if (wasRoot_) {
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~AsOrdinaryUser() {
        if (wasRoot_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }

  private:
    bool wasRoot_;
};

TEST_F(BatchModeTest, UnreadableFolderFailsTheBatch) {
    const fs::path locked = folder_ / "locked";
    WriteFile(locked / "a.png", StoredPng());
    fs::permissions(locked, fs::perms::none);
    fs::permissions(folder_, fs::perms::all);
    int status = 0;
    {
        AsOrdinaryUser user;
        status = Run({locked.string()});
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err_, locked.string() + ": could not be read (Permission denied)\n");
}

}  // namespace
}  // namespace tavlo
