#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavlo {

// What the command line asks for: argument 1 is the image path; argument 2,
// when it is exactly "/o", "/O", "-o" or "-O", selects the automatic mode.
// Any other argument 2 and any further arguments are ignored.
struct CommandLine {
    std::string ImagePath;
    bool AutoMode = false;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The program's own usage line, as the limitations text shows it.
extern const char* const UsageText;

// A Linux user asks any program "--help" and "--version". Tavlo answers them
// (with the text to print) only when one of them is the whole command line,
// so that every other command line keeps its meaning: "--help /o" is still
// an automatic run on a file named "--help".
std::optional<std::string> HelpOrVersionText(const std::vector<std::string>& arguments);

}  // namespace tavlo
