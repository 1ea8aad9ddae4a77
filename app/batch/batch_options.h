#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "png/shrink/shrink_options.h"

namespace tavlo {

// How each file of a batch is treated and where its result goes.
struct FileSettings {
    ShrinkOptions Shrink;
    // Results go below this folder instead of in place; empty for in place.
    std::string OutFolder;
    // Everything is done and reported, nothing is written.
    bool DryRun = false;
    // A written file gets the current time instead of the original's times.
    bool UpdateTime = false;
};

// Everything the smallest-files mode's command line asks for.
struct BatchOptions {
    FileSettings File;
    std::vector<std::string> Paths;
    bool Recursive = false;
    unsigned Jobs = 1;
    bool Quiet = false;
};

// The command line parsed: the options to run with, or the status to end
// with at once (0 after the help text, 2 after a usage error), its text
// already written to out or err.
struct ParsedBatchCommand {
    std::optional<BatchOptions> Options;
    int ExitStatus = 0;
};

// Parses the arguments that follow "--optimize".
ParsedBatchCommand ParseBatchOptions(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err);

}  // namespace tavlo
