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

std::optional<std::string> HelpOrVersionText(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    if (arguments[0] == "--help") return std::string(UsageText) + "\n";
    if (arguments[0] == "--version") return std::string(VersionText) + "\n";
    return std::nullopt;
}

}  // namespace tavlo
