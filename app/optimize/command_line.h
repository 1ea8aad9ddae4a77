#pragma once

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

}  // namespace tavlo
