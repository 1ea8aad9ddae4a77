#include "app/cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace tavlo {
namespace {

struct Parsed {
    ParsedCommandLine result;
    std::string out, err;
};

Parsed Parse(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    ParsedCommandLine result = ParseCommandLine(arguments, out, err);
    return {std::move(result), out.str(), err.str()};
}

std::string Shown(const std::vector<std::string>& arguments) {
    std::string shown = "tavlo";
    for (const std::string& argument : arguments) shown += " '" + argument + "'";
    return shown;
}

const std::string kUsageLine =
    "Tavlo Image [/o] (/o - automatic optimization, save and exit, only for PNG)\n";

TEST(CommandLineTest, ImageSwitchAndFurtherImages) {
    struct Case {
        std::vector<std::string> arguments;
        RunMode mode;
        std::string image;
        std::vector<std::string> ignored;
    };
    const Case cases[] = {
        {{}, RunMode::Window, "", {}},
        {{"image.png"}, RunMode::Window, "image.png", {}},
        {{"image.png", "/o"}, RunMode::Automatic, "image.png", {}},
        {{"image.png", "/O"}, RunMode::Automatic, "image.png", {}},
        {{"image.png", "-o"}, RunMode::Automatic, "image.png", {}},
        {{"image.PNG", "-O"}, RunMode::Automatic, "image.PNG", {}},
        {{"image.png", "-o", "extra"}, RunMode::Automatic, "image.png", {"extra"}},
        {{"a.png", "/o", "b.png", "c.png"}, RunMode::Automatic, "a.png", {"b.png", "c.png"}},
        {{"image.png", "/x"}, RunMode::Window, "image.png", {"/x"}},
        {{"image.png", "/opt"}, RunMode::Window, "image.png", {"/opt"}},
        // One picture with other names is still the main window's.
        {{"a.png", "notes.txt"}, RunMode::Window, "a.png", {"notes.txt"}},
        // Only the second argument is the switch.
        {{"a.png", "notes.txt", "/o"}, RunMode::Window, "a.png", {"notes.txt", "/o"}},
        {{"/o"}, RunMode::Window, "/o", {}},
        // An empty path names no image: nothing to rewrite.
        {{"", "/o"}, RunMode::Window, "", {}},
        // After "--" every word names a file, one spelled like the switch too: a
        // file manager's selection never starts the automatic mode.
        {{"--", "-x.png", "-o"}, RunMode::Window, "-x.png", {"-o"}},
        {{"--", "holiday.png", "/o"}, RunMode::Window, "holiday.png", {"/o"}},
        {{"holiday.png", "--", "-o"}, RunMode::Window, "holiday.png", {"-o"}},
        {{"holiday.png", "/o", "--", "-o"}, RunMode::Automatic, "holiday.png", {"-o"}},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.arguments);
        ASSERT_TRUE(parsed.result.Command) << Shown(c.arguments) << "\n" << parsed.err;
        const CommandLine& have = *parsed.result.Command;
        EXPECT_EQ(have.Mode, c.mode) << Shown(c.arguments);
        EXPECT_EQ(have.ImagePath, c.image) << Shown(c.arguments);
        EXPECT_EQ(have.IgnoredPaths, c.ignored) << Shown(c.arguments);
        EXPECT_EQ(parsed.out + parsed.err, "") << Shown(c.arguments);
    }
}

TEST(CommandLineTest, TwoPicturesOrAFolderOpenTheManyFilesWindow) {
    const std::string folder = ::testing::TempDir();
    const std::vector<std::vector<std::string>> cases = {
        {"a.png", "b.GIF"},
        {"a.bmp", "notes.txt", "b.png"},
        {folder},
        {folder, "notes.txt"},
        // The switch in its place only after the image.
        {"a.png", "b.png", "/o"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const Parsed parsed = Parse(arguments);
        ASSERT_TRUE(parsed.result.Command) << Shown(arguments) << "\n" << parsed.err;
        const CommandLine& have = *parsed.result.Command;
        EXPECT_EQ(have.Mode, RunMode::ManyFiles) << Shown(arguments);
        EXPECT_EQ(have.ManyPaths, arguments) << Shown(arguments);
        EXPECT_EQ(have.ImagePath, "") << Shown(arguments);
        EXPECT_EQ(IgnoredPathsNote(have), "") << Shown(arguments);
    }
    // The automatic mode keeps its one image, a folder too, which it refuses;
    // a folder after one picture is only noted, as before.
    EXPECT_EQ(Parse({folder, "/o"}).result.Command->Mode, RunMode::Automatic);
    EXPECT_EQ(Parse({"a.png", folder}).result.Command->Mode, RunMode::Window);
    // After "--" the window takes names that start with "-" as typed.
    const Parsed dashed = Parse({"--", "-a.png", "-b.png"});
    ASSERT_TRUE(dashed.result.Command) << dashed.err;
    EXPECT_EQ(dashed.result.Command->Mode, RunMode::ManyFiles);
    EXPECT_EQ(dashed.result.Command->ManyPaths, (std::vector<std::string>{"-a.png", "-b.png"}));
}

// What a file manager's "Make smaller with Tavlo" hands on: any selection,
// one file too, goes to the many-files window, whatever the names hold.
TEST(CommandLineTest, ManyFilesOpensTheManyFilesWindowForAnySelection) {
    const std::vector<std::vector<std::string>> selections = {
        {}, {"one.png"}, {"holiday.png", "-o"}, {"/o"}, {"a.png", "notes.txt", "folder"}};
    for (const std::vector<std::string>& selection : selections) {
        std::vector<std::string> arguments = {"--many-files", "--"};
        arguments.insert(arguments.end(), selection.begin(), selection.end());
        const Parsed parsed = Parse(arguments);
        ASSERT_TRUE(parsed.result.Command) << Shown(arguments) << "\n" << parsed.err;
        EXPECT_EQ(parsed.result.Command->Mode, RunMode::ManyFiles) << Shown(arguments);
        EXPECT_EQ(parsed.result.Command->ManyPaths, selection) << Shown(arguments);
    }
    EXPECT_EQ(Parse({"--many-files", "one.png"}).result.Command->ManyPaths,
              std::vector<std::string>{"one.png"});
}

TEST(CommandLineTest, UnknownOptionsAndMisplacedSwitchesGetTheUsageAndStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"-h"},
        {"--HELP"},
        {"-platform", "offscreen"},
        {"image.png", "--bogus"},
        {"-o"},
        {"-o", "image.png"},
        {"image.png", "b.png", "-o"},
        {"image.png", "-o", "-o"},
        {"image.png", "--optimize", "b.png"},
        {"--many-files", "a.png", "-o"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const Parsed parsed = Parse(arguments);
        EXPECT_FALSE(parsed.result.Command) << Shown(arguments);
        EXPECT_EQ(parsed.result.ExitStatus, 2) << Shown(arguments);
        EXPECT_EQ(parsed.out, "") << Shown(arguments);
        EXPECT_NE(parsed.err.find("\n" + kUsageLine + "Run with --help for more information.\n"),
                  std::string::npos)
            << Shown(arguments) << "\n"
            << parsed.err;
    }
    EXPECT_EQ(Parse({"--bogus"}).err, "The following argument was not expected: --bogus\n" +
                                          kUsageLine + "Run with --help for more information.\n");
}

TEST(CommandLineTest, HelpAndVersionTexts) {
    const std::string help = kUsageLine +
                             "\n"
                             "tavlo --optimize [options] PATH...\n"
                             "  makes PNG files as small as Tavlo can without changing their "
                             "pictures, many at\n"
                             "  once; a folder stands for its PNG, GIF and BMP files, and a GIF "
                             "or BMP file gets\n"
                             "  a PNG file beside it. Status 0 when every file was optimized or "
                             "already as small\n"
                             "  as it gets, 1 when any failed, 2 for wrong options. \"tavlo "
                             "--optimize --help\"\n"
                             "  lists the options.\n"
                             "\n"
                             "tavlo --many-files [PATH...]\n"
                             "  opens the many-files window with the files and folders given, "
                             "one or many, as\n"
                             "  \"Make smaller with Tavlo\" in a file manager does.\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string want;
    };
    const Case cases[] = {
        {{"--help"}, help},
        {{"image.png", "--help"}, help},
        {{"--help", "/o"}, help},
        {{"--version"}, "Tavlo 0.87\n"},
        {{"image.png", "--version"}, "Tavlo 0.87\n"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.result.Command) << Shown(c.arguments);
        EXPECT_EQ(parsed.result.ExitStatus, 0) << Shown(c.arguments);
        EXPECT_EQ(parsed.out, c.want) << Shown(c.arguments);
        EXPECT_EQ(parsed.err, "") << Shown(c.arguments);
    }
}

TEST(CommandLineTest, NoteNamesTheImagesLeftAlone) {
    struct Case {
        RunMode mode;
        std::vector<std::string> ignored;
        std::string want;
    };
    const Case cases[] = {
        {RunMode::Window, {}, ""},
        {RunMode::Window, {"b.png"}, "Tavlo opens one file at a time; b.png was not opened."},
        {RunMode::Window,
         {"b.png", "c d.png"},
         "Tavlo opens one file at a time; b.png and c d.png were not opened."},
        {RunMode::Window,
         {"b.png", "c.png", "d.png"},
         "Tavlo opens one file at a time; b.png, c.png and d.png were not opened."},
        {RunMode::Automatic,
         {"b.png"},
         "Tavlo optimizes one file at a time (tavlo --optimize takes many); b.png was not "
         "optimized."},
    };
    for (const Case& c : cases) {
        CommandLine command;
        command.Mode = c.mode;
        command.ImagePath = "a.png";
        command.IgnoredPaths = c.ignored;
        EXPECT_EQ(IgnoredPathsNote(command), c.want);
    }
}

// The smallest-file mode's options, parsed with the rest of the command line.

TEST(CommandLineTest, OptimizeDefaultsForPathsAlone) {
    const Parsed parsed = Parse({"--optimize", "a.png", "pictures"});
    ASSERT_TRUE(parsed.result.Command) << parsed.err;
    EXPECT_EQ(parsed.result.Command->Mode, RunMode::Batch);
    const BatchOptions& o = parsed.result.Command->Batch;
    EXPECT_EQ(o.Paths, (std::vector<std::string>{"a.png", "pictures"}));
    EXPECT_EQ(o.File.Shrink.Effort, 2);
    EXPECT_FALSE(o.File.Shrink.Zopfli);
    EXPECT_EQ(o.File.Shrink.Strip, MetadataPolicy::Safe);
    EXPECT_FALSE(o.File.Shrink.KeepInterlace);
    EXPECT_FALSE(o.File.Shrink.FreeClearColour);
    EXPECT_FALSE(o.Recursive);
    EXPECT_EQ(o.Jobs, std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_TRUE(o.File.OutFolder.empty());
    EXPECT_FALSE(o.File.DryRun);
    EXPECT_FALSE(o.Quiet);
    EXPECT_FALSE(o.File.UpdateTime);
}

TEST(CommandLineTest, EachOptimizeOptionReachesItsField) {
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
        {{"--alpha"}, [](const BatchOptions& o) { return o.File.Shrink.FreeClearColour; }},
        {{"-r"}, [](const BatchOptions& o) { return o.Recursive; }},
        {{"--recursive"}, [](const BatchOptions& o) { return o.Recursive; }},
        {{"-j", "3"}, [](const BatchOptions& o) { return o.Jobs == 3; }},
        {{"--jobs", "1"}, [](const BatchOptions& o) { return o.Jobs == 1; }},
        // "-o" after "--optimize" is the output folder, not the automatic mode.
        {{"-o", "out"}, [](const BatchOptions& o) { return o.File.OutFolder == "out"; }},
        {{"--out", "x/y"}, [](const BatchOptions& o) { return o.File.OutFolder == "x/y"; }},
        {{"-n"}, [](const BatchOptions& o) { return o.File.DryRun; }},
        {{"--dry-run"}, [](const BatchOptions& o) { return o.File.DryRun; }},
        {{"-q"}, [](const BatchOptions& o) { return o.Quiet; }},
        {{"--quiet"}, [](const BatchOptions& o) { return o.Quiet; }},
        {{"--update-time"}, [](const BatchOptions& o) { return o.File.UpdateTime; }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--optimize"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back("a.png");
        const Parsed parsed = Parse(arguments);
        ASSERT_TRUE(parsed.result.Command) << Shown(arguments) << "\n" << parsed.err;
        EXPECT_EQ(parsed.result.Command->Mode, RunMode::Batch) << Shown(arguments);
        EXPECT_TRUE(c.holds(parsed.result.Command->Batch)) << Shown(arguments);
        EXPECT_EQ(parsed.result.Command->Batch.Paths, std::vector<std::string>{"a.png"})
            << Shown(arguments);
    }
}

// A file whose name starts like an option is a path after "--", wherever
// the "--" stands among the paths, and keeps the name the user typed.
TEST(CommandLineTest, OptimizePathsAfterTheMarkMayStartWithADash) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {{"--", "-dash.png"}, {"-dash.png"}},
        {{"a.png", "--", "-dash.png", "b.png"}, {"a.png", "-dash.png", "b.png"}},
        {{"-r", "a.png", "--", "--", "-r"}, {"a.png", "--", "-r"}},
        // A name typed as a relative path stays one, before the mark or after it.
        {{"./-a.png", "--", "-a.png", "./-a.png"}, {"./-a.png", "-a.png", "./-a.png"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--optimize"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Parsed parsed = Parse(arguments);
        ASSERT_TRUE(parsed.result.Command) << Shown(arguments) << "\n" << parsed.err;
        EXPECT_EQ(parsed.result.Command->Batch.Paths, c.paths) << Shown(arguments);
    }
}

TEST(CommandLineTest, BadOptimizeOptionsEndWithStatusTwoAndAMessage) {
    struct Case {
        std::vector<std::string> arguments;
        std::string want;
    };
    const std::string more = "\nRun with --help for more information.\n";
    const Case cases[] = {
        {{}, "PATH is required" + more},
        {{"-e", "0", "a.png"}, "--effort: Value 0 not in range 1 to 3" + more},
        {{"-e", "4", "a.png"}, "--effort: Value 4 not in range 1 to 3" + more},
        {{"--effort", "high", "a.png"}, "--effort: Value high not in range 1 to 3" + more},
        {{"--strip", "most", "a.png"}, "--strip: most not in {safe,all,none}" + more},
        // The policies' numbers are no words of the command line.
        {{"--strip", "1", "a.png"}, "--strip: 1 not in {safe,all,none}" + more},
        {{"-j", "0", "a.png"}, "--jobs: Value 0 not in range 1 to 1024" + more},
        {{"-j", "-2", "a.png"}, "--jobs: Value -2 not in range 1 to 1024" + more},
        {{"--jobs", "many", "a.png"}, "--jobs: Value many not in range 1 to 1024" + more},
        {{"--out"}, "--out: 1 required TEXT missing" + more},
        {{"--colour", "a.png"}, "The following argument was not expected: --colour" + more},
        {{"--version"}, "PATH is required" + more},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--optimize"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Parsed parsed = Parse(arguments);
        EXPECT_FALSE(parsed.result.Command) << Shown(arguments);
        EXPECT_EQ(parsed.result.ExitStatus, 2) << Shown(arguments);
        EXPECT_EQ(parsed.err, c.want) << Shown(arguments);
    }
}

TEST(CommandLineTest, OptimizeHelpListsItsOptionsWithStatusZero) {
    for (const char* flag : {"--help", "-h"}) {
        const Parsed parsed = Parse({"--optimize", flag});
        EXPECT_FALSE(parsed.result.Command) << flag;
        EXPECT_EQ(parsed.result.ExitStatus, 0) << flag;
        EXPECT_EQ(parsed.out.rfind("Makes PNG files as small as Tavlo can, without changing their "
                                   "pictures; GIF and BMP files get a PNG file beside them.\n"
                                   "Usage: tavlo --optimize [OPTIONS] PATH...\n",
                                   0),
                  0u)
            << parsed.out;
        for (const char* option :
             {"--effort", "--zopfli", "--strip TEXT:{safe,all,none}", "--keep-interlace", "--alpha",
              "--recursive", "--jobs", "--out", "--dry-run", "--quiet", "--update-time"}) {
            EXPECT_NE(parsed.out.find(option), std::string::npos) << option << "\n" << parsed.out;
        }
    }
}

}  // namespace
}  // namespace tavlo
