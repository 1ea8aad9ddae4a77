#include "app/batch/batch_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace tavlo {
namespace {

ParsedBatchCommand Parse(const std::vector<std::string>& arguments, std::string* err = nullptr) {
    std::ostringstream out, errors;
    ParsedBatchCommand parsed = ParseBatchOptions(arguments, out, errors);
    if (err) *err = errors.str();
    return parsed;
}

TEST(BatchOptionsTest, DefaultsForPathsAlone) {
    const ParsedBatchCommand parsed = Parse({"a.png", "pictures"});
    ASSERT_TRUE(parsed.Options);
    const BatchOptions& o = *parsed.Options;
    EXPECT_EQ(o.Paths, (std::vector<std::string>{"a.png", "pictures"}));
    EXPECT_EQ(o.File.Shrink.Effort, 2);
    EXPECT_FALSE(o.File.Shrink.Zopfli);
    EXPECT_EQ(o.File.Shrink.Strip, MetadataPolicy::Safe);
    EXPECT_FALSE(o.File.Shrink.KeepInterlace);
    EXPECT_FALSE(o.Recursive);
    EXPECT_EQ(o.Jobs, std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_TRUE(o.File.OutFolder.empty());
    EXPECT_FALSE(o.File.DryRun);
    EXPECT_FALSE(o.Quiet);
    EXPECT_FALSE(o.File.UpdateTime);
}

TEST(BatchOptionsTest, EachOptionReachesItsField) {
    struct Case {
        std::vector<std::string> arguments;
        bool (*holds)(const BatchOptions&);
    };
    const Case cases[] = {
        {{"-e", "1"}, [](const BatchOptions& o) { return o.File.Shrink.Effort == 1; }},
        {{"--effort=3"}, [](const BatchOptions& o) { return o.File.Shrink.Effort == 3; }},
        {{"-z"}, [](const BatchOptions& o) { return o.File.Shrink.Zopfli; }},
        {{"--zopfli"}, [](const BatchOptions& o) { return o.File.Shrink.Zopfli; }},
        {{"--strip", "all"},
         [](const BatchOptions& o) { return o.File.Shrink.Strip == MetadataPolicy::All; }},
        {{"--strip", "none"},
         [](const BatchOptions& o) { return o.File.Shrink.Strip == MetadataPolicy::None; }},
        {{"--strip", "safe"},
         [](const BatchOptions& o) { return o.File.Shrink.Strip == MetadataPolicy::Safe; }},
        {{"--keep-interlace"}, [](const BatchOptions& o) { return o.File.Shrink.KeepInterlace; }},
        {{"-r"}, [](const BatchOptions& o) { return o.Recursive; }},
        {{"--recursive"}, [](const BatchOptions& o) { return o.Recursive; }},
        {{"-j", "3"}, [](const BatchOptions& o) { return o.Jobs == 3; }},
        {{"--jobs", "1"}, [](const BatchOptions& o) { return o.Jobs == 1; }},
        {{"-o", "out"}, [](const BatchOptions& o) { return o.File.OutFolder == "out"; }},
        {{"--out", "x/y"}, [](const BatchOptions& o) { return o.File.OutFolder == "x/y"; }},
        {{"-n"}, [](const BatchOptions& o) { return o.File.DryRun; }},
        {{"--dry-run"}, [](const BatchOptions& o) { return o.File.DryRun; }},
        {{"-q"}, [](const BatchOptions& o) { return o.Quiet; }},
        {{"--quiet"}, [](const BatchOptions& o) { return o.Quiet; }},
        {{"--update-time"}, [](const BatchOptions& o) { return o.File.UpdateTime; }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("a.png");
        const ParsedBatchCommand parsed = Parse(arguments);
        ASSERT_TRUE(parsed.Options) << c.arguments[0];
        EXPECT_TRUE(c.holds(*parsed.Options)) << c.arguments[0];
        EXPECT_EQ(parsed.Options->Paths, std::vector<std::string>{"a.png"}) << c.arguments[0];
    }
}

TEST(BatchOptionsTest, BadCommandLinesEndWithStatusTwoAndAMessage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-e", "0", "a.png"},
        {"-e", "4", "a.png"},
        {"--effort", "high", "a.png"},
        {"--strip", "most", "a.png"},
        {"-j", "0", "a.png"},
        {"-j", "-2", "a.png"},
        {"--jobs", "many", "a.png"},
        {"--out"},
        {"--colour", "a.png"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::string err;
        const ParsedBatchCommand parsed = Parse(arguments, &err);
        const std::string shown = arguments.empty() ? "(none)" : arguments[0];
        EXPECT_FALSE(parsed.Options) << shown;
        EXPECT_EQ(parsed.ExitStatus, 2) << shown;
        EXPECT_FALSE(err.empty()) << shown;
    }
}

TEST(BatchOptionsTest, HelpIsPrintedWithStatusZero) {
    std::ostringstream out, err;
    const ParsedBatchCommand parsed = ParseBatchOptions({"--help"}, out, err);
    EXPECT_FALSE(parsed.Options);
    EXPECT_EQ(parsed.ExitStatus, 0);
    for (const char* option : {"--effort", "--zopfli", "--strip", "--keep-interlace", "--recursive",
                               "--jobs", "--out", "--dry-run", "--quiet", "--update-time"}) {
        EXPECT_NE(out.str().find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace tavlo
