#include "app/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <ostream>

#include "app/batch/input_files.h"
#include "app/version.h"

namespace tavlo {

const char* const UsageText =
    "Tavlo Image [/o] (/o - automatic optimization, save and exit, only for PNG)";

namespace {

constexpr int kUsageErrorStatus = 2;

// Only for the terminal: the window's limitations text shows UsageText alone.
const char* const kBatchModeHelp =
    "\n"
    "tavlo --optimize [options] PATH...\n"
    "  makes PNG files as small as Tavlo can without changing their pictures, many at\n"
    "  once; a folder stands for its PNG, GIF and BMP files, and a GIF or BMP file gets\n"
    "  a PNG file beside it. Status 0 when every file was optimized or already as small\n"
    "  as it gets, 1 when any failed, 2 for wrong options. \"tavlo --optimize --help\"\n"
    "  lists the options.\n"
    "\n"
    "tavlo --many-files [PATH...]\n"
    "  opens the many-files window with the files and folders given, one or many, as\n"
    "  \"Make smaller with Tavlo\" in a file manager does.\n";

// "tavlo --help" prints the program's own text rather than CLI11's listing of
// the options, which would show "-o" as an option of its own.
class ProgramHelp : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
        return std::string(UsageText) + "\n" + kBatchModeHelp;
    }
};

// The switch of the automatic mode as a word of its own: the "/o" spellings
// are no options to CLI11, and "-o" is one only before a "--".
bool IsAutoSwitch(const std::string& argument) {
    return argument == "/o" || argument == "/O" || argument == "-o" || argument == "-O";
}

// The program's command line as CLI11 sees it, with the values it fills in.
struct Grammar {
    CLI::App App{"", "tavlo"};
    std::vector<std::string> Images;
    CLI::Option* ImageOption = nullptr;
    CLI::Option* SwitchOption = nullptr;
    CLI::Option* ManyFilesOption = nullptr;
    CLI::App* BatchCommand = nullptr;
    BatchOptions Batch;

    Grammar() {
        App.formatter(std::make_shared<ProgramHelp>());
        App.set_help_flag("--help");
        App.set_version_flag("--version", VersionText);
        ImageOption = App.add_option("IMAGE", Images);
        SwitchOption = App.add_flag("-o,-O");
        ManyFilesOption = App.add_flag("--many-files");
        BatchCommand = App.add_subcommand(NewBatchCommand(Batch));
    }

    // The switch stands right after the image, where the automatic mode has
    // always looked for it, and only there.
    bool SwitchFollowsImage() const {
        const std::vector<CLI::Option*>& order = App.parse_order();
        return SwitchOption->count() == 1 && order.size() >= 2 && order[0] == ImageOption &&
               order[1] == SwitchOption;
    }
};

ParsedCommandLine UsageError(const std::string& message, std::ostream& err) {
    err << message << "\n" << UsageText << "\nRun with --help for more information.\n";
    return {std::nullopt, kUsageErrorStatus};
}

// Two pictures or more, or a folder first (which the main window cannot
// open), are the many-files window's; one picture with other names is still
// the main window's, which notes the rest.
bool NamesManyFiles(const std::vector<std::string>& paths) {
    std::error_code error;
    return (!paths.empty() && std::filesystem::is_directory(paths[0], error)) ||
           std::count_if(paths.begin(), paths.end(), HasPictureExtension) >= 2;
}

// How many words follow the first "--": each of them names a file, always,
// even one spelled like the switch (a file manager hands on whatever the user
// selected).
size_t WordsAfterTheMark(const std::vector<std::string>& arguments) {
    const auto mark = std::find(arguments.begin(), arguments.end(), "--");
    return mark == arguments.end() ? 0 : static_cast<size_t>(arguments.end() - mark - 1);
}

// What the arguments of the window and the automatic mode ask for.
ParsedCommandLine ImageCommand(const Grammar& grammar, size_t wordsAfterTheMark,
                               std::ostream& err) {
    std::vector<std::string> images = grammar.Images;
    if (grammar.ManyFilesOption->count() > 0) {
        if (grammar.SwitchOption->count() > 0)
            return UsageError("-o is no choice of --many-files", err);
        CommandLine command;
        command.Mode = RunMode::ManyFiles;
        command.ManyPaths = images;
        return {command, 0};
    }
    bool switchGiven = grammar.SwitchFollowsImage();
    if (grammar.SwitchOption->count() > 0 && !switchGiven) {
        return UsageError("-o comes right after the image", err);
    }
    const size_t wordsBeforeTheMark = images.size() - std::min(images.size(), wordsAfterTheMark);
    if (wordsBeforeTheMark >= 2 && IsAutoSwitch(images[1])) {
        switchGiven = true;
        images.erase(images.begin() + 1);
    }
    CommandLine command;
    if (!switchGiven && NamesManyFiles(images)) {
        command.Mode = RunMode::ManyFiles;
        command.ManyPaths = images;
        return {command, 0};
    }
    if (!images.empty()) {
        command.ImagePath = images[0];
        command.IgnoredPaths.assign(images.begin() + 1, images.end());
    }
    // An empty path names no image, so there is nothing to rewrite.
    if (switchGiven && !command.ImagePath.empty()) command.Mode = RunMode::Automatic;
    return {command, 0};
}

// CLI11 takes the words after a "--" of "--optimize" as paths only while no
// path came before it; after one, it hands the "--" up to the program's own
// level, which refuses what follows. A path there that starts like an option
// is given instead as the relative path it is, which CLI11 takes anywhere.
struct MarkedPaths {
    // The arguments as CLI11 gets them.
    std::vector<std::string> Words;
    // The paths after the "--" as typed, and as CLI11 got them.
    std::vector<std::string> Typed;
    std::vector<std::string> Given;
};

MarkedPaths PathsAfterTheMark(const std::vector<std::string>& arguments) {
    const auto mark = std::find(arguments.begin(), arguments.end(), "--");
    if (arguments.empty() || arguments[0] != "--optimize" || mark == arguments.end())
        return {arguments, {}, {}};
    MarkedPaths marked{{arguments.begin(), mark}, {mark + 1, arguments.end()}, {}};
    for (const std::string& path : marked.Typed)
        marked.Given.push_back(path.starts_with("-") ? "./" + path : path);
    marked.Words.insert(marked.Words.end(), marked.Given.begin(), marked.Given.end());
    return marked;
}

// The reports name each file as the user typed it; opening "-dash.png" is as
// safe as opening "./-dash.png", since Tavlo hands no name to another program.
// An option right before the "--" that took the first of them as its value
// leaves the paths as CLI11 got them.
void NameTheMarkedPathsAsTyped(const MarkedPaths& marked, std::vector<std::string>& paths) {
    if (paths.size() < marked.Given.size() ||
        !std::equal(marked.Given.begin(), marked.Given.end(), paths.end() - marked.Given.size()))
        return;
    std::copy(marked.Typed.begin(), marked.Typed.end(), paths.end() - marked.Typed.size());
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined = names[0];
    for (size_t i = 1; i < names.size(); ++i) {
        joined += (i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return joined;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   std::ostream& err) {
    Grammar grammar;
    // CLI11 takes the arguments last first.
    const MarkedPaths marked = PathsAfterTheMark(arguments);
    std::vector<std::string> reversed(marked.Words.rbegin(), marked.Words.rend());
    try {
        grammar.App.parse(reversed);
    } catch (const CLI::Success& answer) {
        return {std::nullopt, grammar.App.exit(answer, out, err)};
    } catch (const CLI::ParseError& error) {
        if (!grammar.App.got_subcommand(grammar.BatchCommand)) return UsageError(error.what(), err);
        err << CLI::FailureMessage::simple(grammar.BatchCommand, error);
        return {std::nullopt, kUsageErrorStatus};
    }
    if (!grammar.App.got_subcommand(grammar.BatchCommand))
        return ImageCommand(grammar, WordsAfterTheMark(arguments), err);
    if (!grammar.Images.empty() || grammar.SwitchOption->count() > 0) {
        return UsageError("--optimize comes first", err);
    }
    CommandLine command;
    command.Mode = RunMode::Batch;
    command.Batch = grammar.Batch;
    NameTheMarkedPathsAsTyped(marked, command.Batch.Paths);
    return {command, 0};
}

std::string IgnoredPathsNote(const CommandLine& command) {
    if (command.IgnoredPaths.empty()) return "";
    const bool one = command.IgnoredPaths.size() == 1;
    const std::string names = JoinNames(command.IgnoredPaths);
    if (command.Mode == RunMode::Automatic) {
        return "Tavlo optimizes one file at a time (tavlo --optimize takes many); " + names +
               (one ? " was" : " were") + " not optimized.";
    }
    return "Tavlo opens one file at a time; " + names + (one ? " was" : " were") + " not opened.";
}

}  // namespace tavlo
