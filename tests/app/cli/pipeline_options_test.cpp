#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/command_line.h"

namespace tavlo {
namespace {

// The options that put the smallest-files mode in a pipeline, parsed with
// the rest of the command line.

ParsedCommandLine Parse(const std::vector<std::string>& arguments, std::string& err) {
    std::ostringstream out, errors;
    ParsedCommandLine parsed = ParseCommandLine(arguments, out, errors);
    err = errors.str();
    return parsed;
}

TEST(PipelineOptionsTest, ListsCheckJsonAndForceReachTheirFields) {
    std::string err;
    const ParsedCommandLine parsed = Parse(
        {"--optimize", "--check", "--json", "--force", "-0", "--files-from", "-", "a.png"}, err);
    ASSERT_TRUE(parsed.Command) << err;
    const BatchOptions& o = parsed.Command->Batch;
    EXPECT_TRUE(o.Check);
    EXPECT_TRUE(o.Json);
    EXPECT_TRUE(o.Force);
    EXPECT_TRUE(o.NulSeparated);
    EXPECT_EQ(o.FilesFrom, "-");
    EXPECT_EQ(o.Paths, std::vector<std::string>{"a.png"});

    const ParsedCommandLine plain = Parse({"--optimize", "a.png"}, err);
    ASSERT_TRUE(plain.Command) << err;
    EXPECT_FALSE(plain.Command->Batch.Check || plain.Command->Batch.Json ||
                 plain.Command->Batch.Force || plain.Command->Batch.NulSeparated);
    EXPECT_EQ(plain.Command->Batch.FilesFrom, "");
}

TEST(PipelineOptionsTest, AListStandsInForThePaths) {
    const std::vector<std::vector<std::string>> lists = {
        {"--optimize", "--files-from", "list.txt"},
        {"--optimize", "-0", "--files-from", "-"},
        {"--optimize", "--null", "--files-from=-"},
    };
    for (const auto& arguments : lists) {
        std::string err;
        const ParsedCommandLine parsed = Parse(arguments, err);
        ASSERT_TRUE(parsed.Command) << arguments.back() << ": " << err;
        EXPECT_TRUE(parsed.Command->Batch.Paths.empty());
    }
}

TEST(PipelineOptionsTest, NoPathsOrAFlagWithoutItsListEndWithStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string want;
    };
    const std::string more = "\nRun with --help for more information.\n";
    const Case cases[] = {
        {{"--optimize", "--check"}, "PATH is required" + more},
        {{"--optimize", "-0", "a.png"}, "--null requires --files-from" + more},
        {{"--optimize", "--files-from"}, "--files-from: 1 required FILE missing" + more},
    };
    for (const Case& c : cases) {
        std::string err;
        const ParsedCommandLine parsed = Parse(c.arguments, err);
        EXPECT_FALSE(parsed.Command) << c.arguments.back();
        EXPECT_EQ(parsed.ExitStatus, 2) << c.arguments.back();
        EXPECT_EQ(err, c.want) << c.arguments.back();
    }
}

}  // namespace
}  // namespace tavlo
