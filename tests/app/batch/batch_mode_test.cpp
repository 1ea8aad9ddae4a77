#include "app/batch/batch_mode.h"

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

}  // namespace
}  // namespace tavlo
