#pragma once

#include <memory>
#include <string>
#include <vector>

#include "png/shrink/shrink_options.h"

namespace CLI {
class App;
}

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
    // Everything is done and nothing written, and the status is 1 when any
    // file could be made smaller.
    bool Check = false;
    // One JSON object per file and a summary on standard output; the
    // report's lines go to standard error.
    bool Json = false;
    // A file that lists further paths, "-" for standard input; empty for none.
    std::string FilesFrom;
    // The list's names end with a NUL character instead of a new line.
    bool NulSeparated = false;
    // Every file is worked on again, whatever an earlier run recorded on it.
    bool Force = false;
};

// The command "--optimize" of the program's command line, with the options
// that may follow it. Sets options to their defaults; parsing the command
// line fills them in.
std::shared_ptr<CLI::App> NewBatchCommand(BatchOptions& options);

}  // namespace tavlo
