/*
 * Checks ParseCommandLine on argument lists. The first argument becomes the image path, and auto
 * mode is on only when the second argument is exactly "o" after "/" or "-", in either case.
 */
#include "app/optimize/command_line.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(CommandLineTest, AutoModeNeedsAPathAndAnExactSwitch) {
    struct Case {
        std::vector<std::string> arguments;
        std::string path;
        bool autoMode;
    };
    // An empty path keeps auto mode off even with the switch, and arguments after the switch are
    // ignored.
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

}  // namespace
}  // namespace tavlo
