/*
 * Checks how the command line is read: ParseCommandLine turns the argument list into an image path
 * and an auto-mode flag, and HelpOrVersionText gives text only for a request that stands alone.
 * The cases sit in tables and are checked in loops. Each failing case prints its path and argument
 * count. The last test shows that the parser itself treats a leading --help as an ordinary path.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavlo {
namespace {

// Auto mode needs a non-empty first argument and a second one that is exactly o after a slash or
// dash, in either case. A longer word such as /opt does not count, a third argument is ignored,
// and an empty path never turns it on.
TEST(CommandLineTest, AutoModeNeedsAPathAndAnExactSwitch) {
    struct Case {
        std::vector<std::string> arguments;
        std::string path;
        bool autoMode;
    };
    const Case cases[] = {
        {{}, "", false},
        {{"image.png"}, "image.png", false},
        {{"image.png", "/o"}, "image.png", true},
        {{"image.PNG", "-O"}, "image.PNG", true},
        {{"image.png", "/O"}, "image.png", true},
        {{"image.png", "-o", "extra"}, "image.png", true},
        {{"image.png", "/x"}, "image.png", false},
        {{"image.png", "/opt"}, "image.png", false},
        {{"", "/o"}, "", false},
    };
    for (const Case& c : cases) {
        CommandLine have = ParseCommandLine(c.arguments);
        EXPECT_EQ(have.ImagePath, c.path);
        EXPECT_EQ(have.AutoMode, c.autoMode) << c.path << " " << c.arguments.size();
    }
}

TEST(CommandLineTest, HelpStartsWithTheUsageLineAndNamesTheSmallestFileMode) {
    const std::optional<std::string> help = HelpOrVersionText({"--help"});
    ASSERT_TRUE(help);
    // rfind starting at position 0 can only match at the very start, so it returns 0 exactly when
    // the help begins with the usage line and its newline.
    EXPECT_EQ(help->rfind(std::string(UsageText) + "\n", 0), 0u) << *help;
    EXPECT_NE(help->find("tavlo --optimize [options] PATH..."), std::string::npos) << *help;
}

// Only --help or --version, written in lower case and given with nothing else, gets an answer. The
// short form, other letter cases and any further argument all give nullopt.
TEST(CommandLineTest, HelpAndVersionAreAnsweredOnlyWhenAlone) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {{"--version"}, "Tavlo 0.87\n"},
        {{}, std::nullopt},
        {{"-h"}, std::nullopt},
        {{"--HELP"}, std::nullopt},
        {{"image.png"}, std::nullopt},
        {{"--help", "/o"}, std::nullopt},
        {{"--version", "extra"}, std::nullopt},
        {{"image.png", "--help"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> have = HelpOrVersionText(c.arguments);
        // The first argument is read only when the list has one, so the empty case prints
        // "(none)".
        EXPECT_EQ(have, c.want) << (c.arguments.empty() ? "(none)" : c.arguments[0]) << " "
                                << c.arguments.size();
    }
}

TEST(CommandLineTest, HelpWithMoreArgumentsIsStillAPath) {
    // main asks HelpOrVersionText first; the parser itself stays unchanged.
    const CommandLine have = ParseCommandLine({"--help", "/o"});
    EXPECT_EQ(have.ImagePath, "--help");
    EXPECT_TRUE(have.AutoMode);
}

}  // namespace
}  // namespace tavlo
