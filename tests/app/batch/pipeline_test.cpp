#include <fcntl.h>
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "app/batch/batch_mode.h"
#include "app/batch/batch_test_files.h"
#include "app/batch/done_files.h"
#include "platform/extended_attributes.h"

namespace tavlo {
namespace {

using namespace test;
using Json = nlohmann::json;

// The smallest-files mode as other programs drive it: a check in CI, JSON
// answers, lists of files, and runs that pass over work done before.
class PipelineTest : public ScratchFolderTest {
  protected:
    // "tavlo --optimize ARGUMENTS" with input as its standard input.
    int Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        BatchOptions options;
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        NewBatchCommand(options)->parse(reversed);
        std::istringstream in(input);
        std::ostringstream out, err;
        const int status = RunBatchMode(options, in, out, err, false);
        out_ = out.str();
        err_ = err.str();
        return status;
    }

    std::vector<Json> JsonLines() const {
        std::vector<Json> objects;
        std::istringstream lines(out_);
        for (std::string line; std::getline(lines, line);) objects.push_back(Json::parse(line));
        return objects;
    }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    std::optional<std::string> RecordOf(const char* name) const {
        return ReadExtendedAttribute(Path(name), kDoneRecordAttribute, 512);
    }

    bool RecordsKept() const {
        const std::string probe = Path("probe");
        WriteFile(probe, {1});
        const bool kept = WriteExtendedAttribute(probe, "user.tavlo-probe", "1");
        fs::remove(probe);
        return kept;
    }

    std::string out_, err_;
};

TEST_F(PipelineTest, CheckWritesNothingAndFailsOnlyWhileAFileCouldBeSmaller) {
    WriteFile(folder_ / "a.png", StoredPng());
    EXPECT_EQ(Run({"--check", folder_.string()}), 1) << err_;
    EXPECT_EQ(ReadFile(folder_ / "a.png"), StoredPng());
    EXPECT_FALSE(RecordOf("a.png"));
    const std::string size = std::to_string(StoredPng().size());
    EXPECT_TRUE(std::regex_search(
        out_,
        std::regex("\n1 file checked: 1 could be made smaller by \\d+ bytes \\(-\\d+\\.\\d%\\), "
                   "0 already smallest, 0 failed; \\d+\\.\\d\\d s\n$")))
        << out_;

    EXPECT_EQ(Run({folder_.string()}), 0) << err_;
    EXPECT_EQ(Run({"--check", "--force", folder_.string()}), 0) << out_;
    EXPECT_TRUE(std::regex_match(
        out_, std::regex(".*\n1 file checked: 0 could be made smaller by 0 bytes \\(0\\.0%\\), "
                         "1 already smallest, 0 failed; \\d+\\.\\d\\d s\n")))
        << out_;

    WriteFile(folder_ / "broken.png", DamagedPng());
    EXPECT_EQ(Run({"--check", "--force", folder_.string()}), 1);
}

// A GIF or BMP file's work is its PNG file: once a run has made it, a
// check finds nothing left to do, as the many-files window does.
TEST_F(PipelineTest, CheckCountsAPngMadeEarlierAsDone) {
    WriteFile(folder_ / "moving.gif", SmallGif(false));
    WriteFile(folder_ / "flat.bmp", GradientBmp());
    EXPECT_EQ(Run({"--check", folder_.string()}), 1) << out_;
    EXPECT_FALSE(fs::exists(folder_ / "moving.png"));

    EXPECT_EQ(Run({folder_.string()}), 0) << err_;
    ASSERT_TRUE(fs::exists(folder_ / "flat.png"));
    // So small a GIF file's PNG file would be larger: one made from the
    // BMP file stands for it.
    fs::copy_file(folder_ / "flat.png", folder_ / "moving.png");
    EXPECT_EQ(Run({"--check", folder_.string()}), 0) << out_ << err_;
    EXPECT_EQ(err_, "");
    EXPECT_TRUE(std::regex_search(
        out_, std::regex("(^|\n)4 files checked: 0 could be made smaller by 0 bytes \\(0\\.0%\\), "
                         "\\d already smallest, 0 failed(, \\d skipped, already optimised)?;")))
        << out_;
}

TEST_F(PipelineTest, JsonObjectPerFileAndSummaryOnOutTheReportOnErr) {
    for (const char* name : {"a b.png", "new\nline.png"}) WriteFile(folder_ / name, StoredPng());
    WriteFile(folder_ / "broken.png", DamagedPng());
    EXPECT_EQ(Run({"--json", "-j", "1", folder_.string()}), 1);
    const std::vector<Json> objects = JsonLines();
    ASSERT_EQ(objects.size(), 4u) << out_;
    uint64_t after = 0;
    for (int i : {0, 2}) {
        const Json& file = objects[size_t(i)];
        const std::string path = file["path"];
        EXPECT_EQ(file["type"], "file");
        EXPECT_EQ(file["outcome"], "optimized");
        EXPECT_EQ(file["bytes_before"], StoredPng().size());
        EXPECT_EQ(file["bytes_after"], fs::file_size(path));
        EXPECT_EQ(file["output"], path);
        EXPECT_EQ(file["written"], true);
        EXPECT_TRUE(file["reason"].is_null());
        EXPECT_GE(file["seconds"], 0.0);
        after += file["bytes_after"].get<uint64_t>();
    }
    EXPECT_EQ(objects[0]["path"], Path("a b.png"));
    EXPECT_EQ(objects[2]["path"], Path("new\nline.png"));
    EXPECT_EQ(objects[1]["path"], Path("broken.png"));
    EXPECT_EQ(objects[1]["outcome"], "failed");
    EXPECT_EQ(objects[1]["reason"], "damaged (Invalid CRC)");
    EXPECT_TRUE(objects[1]["output"].is_null());
    const Json& summary = objects[3];
    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["files"], 3);
    EXPECT_EQ(summary["optimized"], 2);
    EXPECT_EQ(summary["failed"], 1);
    EXPECT_EQ(summary["bytes_before"], 2 * StoredPng().size());
    EXPECT_EQ(summary["bytes_after"], after);
    EXPECT_EQ(summary["dry_run"], false);
    EXPECT_NE(err_.find("3 files: 2 optimized, 0 already smallest, 1 failed; "), std::string::npos)
        << err_;
}

TEST_F(PipelineTest, ListedNamesOfAnyKindFromStandardInputOrAFile) {
    const std::vector<std::string> names = {Path("with space.png"), Path("new\nline.png"),
                                            Path("-dash.png")};
    std::string nulList;
    for (const std::string& name : names) {
        WriteFile(name, StoredPng());
        nulList += name + '\0';
    }
    // An empty name between two NUL characters names nothing.
    nulList += '\0';
    EXPECT_EQ(Run({"--json", "-0", "--files-from", "-"}, nulList), 0) << err_;
    const std::vector<Json> objects = JsonLines();
    ASSERT_EQ(objects.size(), 4u) << out_;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(objects[i]["path"], names[i]);
        EXPECT_EQ(objects[i]["outcome"], "optimized");
    }

    const std::string list = Path("list.txt");
    std::ofstream(list) << Path("with space.png") << "\n" << Path("gone.png") << "\n";
    EXPECT_EQ(Run({"--force", "--files-from", list, Path("-dash.png")}), 1);
    EXPECT_NE(out_.find("3 files: 0 optimized, 2 already smallest, 1 failed"), std::string::npos)
        << out_;
    EXPECT_EQ(err_, Path("gone.png") + ": not optimized: no such file\n");

    // A list with CR LF line ends names the same files.
    EXPECT_EQ(Run({"--force", "--files-from", "-"},
                  Path("with space.png") + "\r\n" + Path("gone.png") + "\r\n"),
              1);
    EXPECT_NE(out_.find("2 files: 0 optimized, 1 already smallest, 1 failed"), std::string::npos)
        << out_;
    EXPECT_EQ(err_, Path("gone.png") + ": not optimized: no such file\n");

    EXPECT_EQ(Run({"--files-from", "-"}, ""), 0);
    EXPECT_NE(out_.find("0 files: "), std::string::npos) << out_;
    EXPECT_EQ(Run({"--files-from", Path("no-list")}), 2);
    EXPECT_EQ(err_, "tavlo: cannot read the list of files " + Path("no-list") +
                        ": No such file or directory\n");
}

TEST_F(PipelineTest, SecondRunPassesOverWhatTheFirstLeftSmallest) {
    if (!RecordsKept()) GTEST_SKIP() << "no extended attributes here";
    for (const char* name : {"a.png", "b.png"}) WriteFile(folder_ / name, StoredPng());
    EXPECT_EQ(Run({folder_.string()}), 0);
    EXPECT_TRUE(RecordOf("a.png"));
    const Bytes optimized = ReadFile(folder_ / "a.png");

    const std::string skippedBoth =
        "2 files: 0 optimized, 0 already smallest, 0 failed, 2 skipped, already optimised; ";
    EXPECT_EQ(Run({folder_.string()}), 0);
    EXPECT_EQ(out_.rfind(skippedBoth, 0), 0u) << out_;
    EXPECT_EQ(Run({"-e", "1", "--strip", "none", "--keep-interlace", folder_.string()}), 0);
    EXPECT_EQ(out_.rfind(skippedBoth, 0), 0u) << out_;
    EXPECT_EQ(Run({"--json", folder_.string()}), 0);
    EXPECT_EQ(JsonLines()[0]["outcome"], "skipped");
    EXPECT_EQ(JsonLines()[0]["bytes_before"], optimized.size());
    EXPECT_EQ(JsonLines()[2]["skipped"], 2);

    // Stronger settings, or --force, work on the files again, and leave
    // their own record.
    for (const std::vector<std::string>& stronger :
         {std::vector<std::string>{"-e", "3"}, {"-z"}, {"--strip", "all"}, {"--force"}}) {
        std::vector<std::string> arguments = stronger;
        arguments.push_back(folder_.string());
        EXPECT_EQ(Run(arguments), 0);
        EXPECT_EQ(out_.find("skipped"), std::string::npos) << stronger[0] << "\n" << out_;
    }
    EXPECT_EQ(Run({"-e", "2", folder_.string()}), 0);
    EXPECT_EQ(out_.rfind(skippedBoth, 0), 0u) << out_;
}

TEST_F(PipelineTest, AnOutputFolderGetsEveryFileAlthoughItsRecordSaysDone) {
    if (!RecordsKept()) GTEST_SKIP() << "no extended attributes here";
    const std::filesystem::path source = folder_ / "in";
    std::filesystem::create_directories(source);
    WriteFile(source / "a.png", StoredPng());
    EXPECT_EQ(Run({source.string()}), 0);
    ASSERT_TRUE(RecordOf("in/a.png"));
    const Bytes smallest = ReadFile(source / "a.png");

    const std::filesystem::path out = folder_ / "out";
    EXPECT_EQ(Run({"-o", out.string(), source.string()}), 0);
    EXPECT_EQ(out_.find("skipped"), std::string::npos) << out_;
    EXPECT_EQ(ReadFile(out / "a.png"), smallest);
}

TEST_F(PipelineTest, AFileChangedSinceItsRecordIsWorkedOnAgain) {
    if (!RecordsKept()) GTEST_SKIP() << "no extended attributes here";
    for (const char* name : {"grown.png", "same-size.png"}) WriteFile(folder_ / name, StoredPng());
    EXPECT_EQ(Run({folder_.string()}), 0);
    struct stat recorded {};
    ASSERT_EQ(::stat(Path("same-size.png").c_str(), &recorded), 0);

    // A picture written anew, the record carried along.
    const auto record = RecordOf("grown.png");
    ASSERT_TRUE(record);
    WriteFile(folder_ / "grown.png", StoredPng());
    ASSERT_TRUE(WriteExtendedAttribute(Path("grown.png"), kDoneRecordAttribute, *record));

    // The same size, its modification time set back: only the change time
    // tells, once the record's own write is over.
    std::this_thread::sleep_for(kRecordWriteTime * 2);
    Bytes edited = ReadFile(folder_ / "same-size.png");
    edited[edited.size() / 2] ^= 0xff;
    std::fstream(Path("same-size.png"), std::ios::in | std::ios::out | std::ios::binary)
        .write(reinterpret_cast<const char*>(edited.data()), std::streamsize(edited.size()));
    const timespec times[2] = {recorded.st_atim, recorded.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("same-size.png").c_str(), times, 0), 0);
    ASSERT_EQ(fs::file_size(folder_ / "same-size.png"), size_t(recorded.st_size));

    EXPECT_EQ(Run({"--json", folder_.string()}), 1);
    const std::vector<Json> objects = JsonLines();
    ASSERT_EQ(objects.size(), 3u) << out_;
    EXPECT_EQ(objects[0]["outcome"], "optimized");
    EXPECT_EQ(objects[1]["outcome"], "failed");
}

TEST_F(PipelineTest, NoRecordWithoutAFileLeftSmallestOrInADryRun) {
    if (!RecordsKept()) GTEST_SKIP() << "no extended attributes here";
    WriteFile(folder_ / "in/a.png", StoredPng());
    WriteFile(folder_ / "in/broken.png", DamagedPng());
    WriteFile(folder_ / "in/photo.bmp", GradientBmp());
    EXPECT_EQ(Run({"-n", Path("in")}), 1);
    EXPECT_EQ(Run({"-o", Path("out"), Path("in")}), 1);
    // The results in the output folder are already as small as they get;
    // neither a dry run nor a check writes that down.
    EXPECT_EQ(Run({"-n", Path("out/a.png")}), 0);
    EXPECT_NE(out_.find("already as small as Tavlo can make it"), std::string::npos) << out_;
    EXPECT_EQ(Run({"--check", Path("out/a.png")}), 0);
    for (const char* name : {"in/a.png", "in/broken.png", "in/photo.bmp", "out/a.png"}) {
        EXPECT_FALSE(RecordOf(name)) << name;
    }
}

}  // namespace
}  // namespace tavlo
