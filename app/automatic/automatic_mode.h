#pragma once

#include <functional>
#include <string>

#include "app/rewrite/rewrite_outcome.h"

namespace tavlo {

// One of the automatic mode's messages: Text in the mode's own words, for a
// message box, and the line for standard error, which gives the same words
// after the file's name where they do not name the file themselves ("File
// not found.", "PNG Error: ...").
struct AutomaticMessage {
    std::string Text;
    std::string ErrorLine;
};

// Shows one of the automatic mode's messages to the user.
using WarningSink = std::function<void(const AutomaticMessage& message)>;

// The automatic mode, "tavlo FILE /o": rewrites the PNG file at path in
// place with the automatic mode's plan. The file is replaced only when it
// was intact (every CRC right, its image data complete with its checksum),
// and when the new bytes, read back, show exactly the file's own picture at
// full precision and are smaller. Every other outcome is told through warn
// and leaves the file untouched; ExitStatusOf gives the program's status.
RewriteOutcome RunAutomaticMode(const std::string& path, const WarningSink& warn);

}  // namespace tavlo
