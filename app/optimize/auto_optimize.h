#pragma once

#include <functional>
#include <string>

namespace tavlo {

class PngImage;

// Shows one of the automatic mode's messages to the user.
using WarningSink = std::function<void(const std::string& message)>;

// The automatic mode: loads the PNG file at path, strips its ancillary chunks,
// finds the best filter set and rewrites the file in place at level 9 without
// interlacing. The file is replaced only by bytes that were read back and
// found to hold the picture meant. Returns true on success; every failure is
// reported through warn and leaves the file untouched.
bool AutoOptimize(PngImage& image, const std::string& path, const WarningSink& warn);

}  // namespace tavlo
