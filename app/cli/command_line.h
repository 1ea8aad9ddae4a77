#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/batch_options.h"

namespace tavlo {

enum class RunMode {
    // "tavlo [IMAGE]": the window, with the image when one is named.
    Window,
    // "tavlo IMAGE /o" (also "/O", "-o", "-O" right after the image): the
    // image rewritten in place, without a window.
    Automatic,
    // "tavlo --optimize [options] PATH...": many files, without a window.
    Batch,
    // "tavlo IMAGE IMAGE..." (two pictures or more) or "tavlo FOLDER": the
    // many-files window.
    ManyFiles,
};

// What the command line asks for.
struct CommandLine {
    RunMode Mode = RunMode::Window;
    // The image of the window or of the automatic mode; empty for none.
    std::string ImagePath;
    // Further images, which the window and the automatic mode leave alone.
    std::vector<std::string> IgnoredPaths;
    // The files and folders of the many-files window.
    std::vector<std::string> ManyPaths;
    // What "--optimize" asks for.
    BatchOptions Batch;
};

// The command line parsed: what to run, or the status to end with at once (0
// after the help text or the version, 2 after a usage error), its text
// already written to out or err.
struct ParsedCommandLine {
    std::optional<CommandLine> Command;
    int ExitStatus = 0;
};

// Parses the arguments that follow the program's name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   std::ostream& err);

// The line that tells the user which of the images named were left alone;
// empty when every image named is used.
std::string IgnoredPathsNote(const CommandLine& command);

// The program's own usage line, as the limitations text shows it.
extern const char* const UsageText;

}  // namespace tavlo
