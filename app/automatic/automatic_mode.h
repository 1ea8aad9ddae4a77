#pragma once

#include <functional>
#include <string>

#include "app/rewrite/rewrite_outcome.h"

namespace tavlo {

// Shows one of the automatic mode's messages to the user.
using WarningSink = std::function<void(const std::string& message)>;

// The automatic mode, "tavlo FILE /o": rewrites the PNG file at path in
// place with the automatic mode's plan. The file is replaced only when it
// was intact (every CRC right, its image data complete with its checksum),
// and when the new bytes, read back, show exactly the file's own picture at
// full precision and are smaller. Every other outcome is told through warn
// and leaves the file untouched; ExitStatusOf gives the program's status.
RewriteOutcome RunAutomaticMode(const std::string& path, const WarningSink& warn);

}  // namespace tavlo
