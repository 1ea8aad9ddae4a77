#pragma once

#include <functional>
#include <string>

namespace tavlo {

class PngImage;

// Shows one of the automatic mode's messages to the user.
using WarningSink = std::function<void(const std::string& message)>;

enum class AutoResult {
    Optimized,           // the file was rewritten smaller, with the same picture
    AlreadySmallest,     // nothing smaller was found; the file was left as it was
    Failed,              // missing, not a PNG file, damaged, unreadable or unwritable
    PictureWouldChange,  // the rewritten file would not show the same picture
};

// The program's exit status for a result: 0 for Optimized and
// AlreadySmallest, 1 for Failed, 2 for PictureWouldChange.
int ExitStatusOf(AutoResult result);

// The automatic mode: loads the PNG file at path, strips its ancillary chunks
// but "tRNS", finds the best filter set and rewrites the file in place at
// level 9 without interlacing. The file is replaced only when it was intact
// (every CRC right, its image data complete with its checksum), and when the
// new bytes, read back, show exactly the file's own picture at full
// precision and are smaller. Every other outcome is reported through warn
// and leaves the file untouched.
AutoResult AutoOptimize(PngImage& image, const std::string& path, const WarningSink& warn);

}  // namespace tavlo
