#include "app/optimize/command_line.h"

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

}  // namespace tavlo
