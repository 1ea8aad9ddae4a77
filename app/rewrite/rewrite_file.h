#pragma once

#include <string>

#include "app/rewrite/rewrite_outcome.h"
#include "png/shrink/plan.h"

namespace tavlo {

// One file to make smaller.
struct RewriteJob {
    std::string Path;
    // Where the result goes: the file itself for a PNG file rewritten in
    // place, a file elsewhere, or the PNG file made from a GIF or BMP file.
    std::string Target;
    tavlo::Plan Plan;
    // Only a file whose name ends in ".png" (in any case) is taken.
    bool PngNamesOnly = false;
    // Everything is done and told, nothing is written.
    bool DryRun = false;
    // A written file gets the current time instead of the original's.
    bool UpdateTime = false;
};

// Reads the file once, runs the plan on it, proves that the new file, read
// back from its own bytes, shows exactly the original picture at full
// precision, and writes it only when it is also smaller: over the file
// itself (when the target leads back to it, with every check of a
// replacement and the file's times), or as a new file that never takes the
// place of one made meanwhile (a GIF or BMP file's PNG). Nothing is written
// on any other outcome. Never throws.
RewriteResult RewriteFile(const RewriteJob& job);

}  // namespace tavlo
