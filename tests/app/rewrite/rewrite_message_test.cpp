/*
 * Checks RewriteMessage in both wordings and ExitStatusOf for each rewrite outcome against one
 * table of expected texts and statuses. Plain results come from Result. Those that need more
 * fields, such as a loss, a detail, a target path, a replace outcome or the refused-on-opening
 * flag, are built before the table. Status 0 goes with success or nothing to do, 2 with a picture
 * that would change or an animation, and 1 with every other failure in the table.
 */
#include <gtest/gtest.h>

#include "app/rewrite/rewrite_outcome.h"

namespace tavlo {
namespace {

// Every field but Outcome and Error keeps its default, so the texts expected for these cases
// follow from the outcome and error code alone.
RewriteResult Result(RewriteOutcome outcome, PngErrorCode error = NoError) {
    RewriteResult result;
    result.Outcome = outcome;
    result.Error = error;
    return result;
}

// Each outcome in both wordings, with the exit status of the automatic mode:
// the failures that matter to a user are told apart.
TEST(RewriteMessage, EachOutcomeHasItsWordsAndStatus) {
    struct Case {
        RewriteResult result;
        // A null here skips the automatic-mode check for that case; its report and status are
        // still compared.
        const char* automaticMode;  // null where the automatic mode never comes
        const char* report;
        int status;
    };
    RewriteResult sixteenBits = Result(RewriteOutcome::PictureWouldChange);
    sixteenBits.Loss = HeldLoss::SixteenBits;
    // With RefusedOnOpening set, the automatic mode gives a "PNG Error" line built from the error
    // code, while the report still reads as damaged.
    RewriteResult opening = Result(RewriteOutcome::Damaged, UnexpectedEndOfImage);
    opening.RefusedOnOpening = true;
    RewriteResult gif = Result(RewriteOutcome::NotAPicture);
    gif.Detail = "GIF";
    // The detail shows only in the report; the automatic mode gives "PNG Error: Invalid header."
    // even though the error code is left at NoError.
    RewriteResult unreadable = Result(RewriteOutcome::Unreadable);
    unreadable.Detail = "Permission denied";
    RewriteResult hardLinked = Result(RewriteOutcome::NotReplaced);
    hardLinked.Replace = ReplaceOutcome::HardLinked;
    hardLinked.TargetPath = "a.png";
    RewriteResult folder = Result(RewriteOutcome::NotAFile);
    folder.Detail = "is a folder";
    // A failed write names its target path and detail, and both wordings then give the same
    // sentence, as for the hard-linked case.
    RewriteResult diskFull = Result(RewriteOutcome::NotReplaced);
    diskFull.Replace = ReplaceOutcome::WriteFailed;
    diskFull.TargetPath = "out/a.png";
    diskFull.Detail = "No space left on device";
    RewriteResult taken = Result(RewriteOutcome::TargetExists);
    taken.TargetPath = "out/a.png";
    taken.Detail = "d1/a.png";
    // An empty expected string means that wording yields no message, as for Rewritten and the
    // report of AlreadySmallest.
    const Case cases[] = {
        {Result(RewriteOutcome::Rewritten), "", "", 0},
        {Result(RewriteOutcome::AlreadySmallest),
         "a.png is already as small as Tavlo can make it; the file was not changed.", "", 0},
        {Result(RewriteOutcome::NotFound), "File not found.", "no such file", 1},
        {Result(RewriteOutcome::NotPngByName), "Automatic optimization works only for PNG images.",
         "not a PNG file", 1},
        {Result(RewriteOutcome::Damaged, InvalidCrc),
         "a.png is damaged (Invalid CRC); the file was not changed.", "damaged (Invalid CRC)", 1},
        {unreadable, "PNG Error: Invalid header.", "could not be read (Permission denied)", 1},
        {opening, "PNG Error: Unexpected end of image.", "damaged (Unexpected end of image)", 1},
        {gif, nullptr, "not a GIF image that Tavlo can read", 1},
        {Result(RewriteOutcome::OutOfMemory),
         "There is not enough memory to optimize a.png; the file was not changed.",
         "not enough memory", 1},
        {sixteenBits,
         "a.png cannot be optimized without changing its picture: Tavlo keeps only 8 of its 16 "
         "bits per sample; the file was not changed.",
         "would change the picture", 2},
        // Told as a picture that would change, and counted as one.
        {Result(RewriteOutcome::NotReadBack),
         "The optimized image of a.png did not read back correctly; the file was not changed.",
         "would change the picture", 2},
        // The report says what is wrong in a user's words, never "damaged"
        // for what is no damage.
        {folder, "File not found.", "is a folder", 1},
        {Result(RewriteOutcome::NotAPicture, InvalidHeader), nullptr, "not a PNG, GIF or BMP file",
         1},
        {Result(RewriteOutcome::TooLarge, SizeExceedsRange),
         "a.png is too large for the memory Tavlo may take; the file was not changed.",
         "too large for the memory Tavlo may take", 1},
        {diskFull, "Could not write out/a.png (No space left on device); the file was not changed.",
         "Could not write out/a.png (No space left on device); the file was not changed.", 1},
        {taken, nullptr, "out/a.png is taken by d1/a.png", 1},
        {Result(RewriteOutcome::Animated),
         "a.png is animated; the automatic mode would keep only its first frame; the file was not "
         "changed.",
         "is animated", 2},
        {hardLinked,
         "The file a.png has other hard links, which would keep the old content; it was not "
         "changed.",
         "The file a.png has other hard links, which would keep the old content; it was not "
         "changed.",
         1},
    };
    for (const Case& c : cases) {
        // The outcome number goes with each failure to point at the case. Several outcomes appear
        // twice (Damaged, NotReplaced, NotAPicture), so the number alone does not always single
        // out one row.
        const auto outcome = int(c.result.Outcome);
        if (c.automaticMode) {
            EXPECT_EQ(RewriteMessage(c.result, "a.png", Wording::AutomaticMode), c.automaticMode)
                << outcome;
        }
        EXPECT_EQ(RewriteMessage(c.result, "a.png", Wording::Report), c.report) << outcome;
        EXPECT_EQ(ExitStatusOf(c.result.Outcome), c.status) << outcome;
    }
}

}  // namespace
}  // namespace tavlo
