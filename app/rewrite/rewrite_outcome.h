#pragma once

#include <cstdint>
#include <string>

#include "platform/file_replace.h"
#include "png/codec/png_error.h"
#include "png/shrink/run_plan.h"

namespace tavlo {

// How the rewrite of one file ended; the file was left as it was unless it
// ended Rewritten.
enum class RewriteOutcome {
    Rewritten,  // a smaller file with the same picture was written (or would be, in a dry run)
    AlreadySmallest,     // nothing smaller was found
    NotFound,            // nothing is at the path
    NotAFile,            // a folder or another thing that holds no picture
    NotPngByName,        // the automatic mode takes files named as PNG files only
    Unreadable,          // the file could not be read
    NotAPicture,         // the file is not a picture of its kind at all
    Damaged,             // the file is a picture, but not an intact one
    TooLarge,            // the picture is larger than Tavlo takes
    OutOfMemory,         // the memory ran out on the way
    PictureWouldChange,  // the new file would not show exactly the same picture
    Animated,            // the automatic mode would keep only the first frame of an animation
    NotReadBack,         // the new file did not read back as a whole PNG file
    TargetExists,        // the result's place is taken: by a file, or by another's result
    FolderNotMade,       // the output folder could not be made
    NotReplaced,         // the file could not be written or replaced
    TimesNotKept,        // the new file could not be given the original's times
    Unexpected,          // the system refused in a way nobody foresaw
};

// Everything the front ends tell of one file.
struct RewriteResult {
    RewriteOutcome Outcome = RewriteOutcome::Unexpected;
    // The reader's finding, for a file that is no intact picture.
    PngErrorCode Error = NoError;
    // The reader of the window refused the file (not the strict one).
    bool RefusedOnOpening = false;
    HeldLoss Loss = HeldLoss::Unknown;
    ReplaceOutcome Replace = ReplaceOutcome::Replaced;
    // More of the reason, where there is more: the system's own words, the
    // kind of a file that is no picture, the other file whose result takes
    // the place of this one's.
    std::string Detail;
    uint64_t OriginalSize = 0;
    uint64_t NewSize = 0;
    // Where the result goes: the file itself, a file in the output folder, or
    // the PNG file made from a GIF or BMP file.
    std::string TargetPath;
};

// A result that says no more than how the rewrite ended.
inline RewriteResult ResultOf(RewriteOutcome outcome) {
    RewriteResult result;
    result.Outcome = outcome;
    return result;
}

// How work that threw ends: OutOfMemory for a lack of memory, Unexpected
// with the exception's words for anything else. Call it in a catch block.
RewriteResult ResultOfCurrentException();

// The two ways the program speaks of a result: the automatic mode's
// sentences, and the short reasons of the smallest-files mode's report.
enum class Wording { AutomaticMode, Report };

// What to tell the user of a result for the file at path; empty when there
// is nothing to tell (a rewritten file in the automatic mode).
std::string RewriteMessage(const RewriteResult& result, const std::string& path, Wording wording);

// The kinds of ending that the report lines, the JSON and the many-files
// window count apart.
enum class OutcomeCategory { Rewritten, AlreadySmallest, Failed };
OutcomeCategory CategoryOf(RewriteOutcome outcome);

// 0 when the file was rewritten or is already as small as Tavlo can make it,
// 2 when rewriting it would change its picture, 1 for every other failure.
int ExitStatusOf(RewriteOutcome outcome);

}  // namespace tavlo
