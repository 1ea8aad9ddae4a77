#include "app/command_line.h"

#include "app/version.h"

namespace tavlo {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine commandLine;
    if (arguments.empty()) return commandLine;
    commandLine.ImagePath = arguments[0];
    if (arguments.size() >= 2 && !commandLine.ImagePath.empty()) {
        const std::string& option = arguments[1];
        commandLine.AutoMode = option == "/o" || option == "/O" || option == "-o" || option == "-O";
    }
    return commandLine;
}

const char* const UsageText =
    "Tavlo Image [/o] (/o - automatic optimization, save and exit, only for PNG)";

namespace {

// Only for the terminal: the window's limitations text shows UsageText alone.
const char* const kBatchModeHelp =
    "\n"
    "tavlo --optimize [options] PATH...\n"
    "  makes PNG files as small as Tavlo can without changing their pictures, many at\n"
    "  once; a folder stands for its PNG, GIF and BMP files, and a GIF or BMP file gets\n"
    "  a PNG file beside it. Status 0 when every file was optimized or already as small\n"
    "  as it gets, 1 when any failed, 2 for wrong options. \"tavlo --optimize --help\"\n"
    "  lists the options.\n";

}  // namespace

std::optional<std::string> HelpOrVersionText(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    if (arguments[0] == "--help") return std::string(UsageText) + "\n" + kBatchModeHelp;
    if (arguments[0] == "--version") return std::string(VersionText) + "\n";
    return std::nullopt;
}

}  // namespace tavlo
