/*
 * Turns a RewriteResult into what the user is told and what the program counts. WordsFor builds
 * both wordings of an outcome at once, and RewriteMessage returns one of them after first checking
 * for a refusal on opening in the automatic mode. ExitStatusOf and CategoryOf map an outcome to a
 * process status and to a counting bucket. ResultOfCurrentException turns a thrown exception into
 * a result.
 */
#include "app/rewrite/rewrite_outcome.h"

namespace tavlo {

namespace {

// Closes the automatic sentences of several outcomes. With the path "a.png", AlreadySmallest gives
// "a.png is already as small as Tavlo can make it; the file was not changed."
const char* const kUnchanged = "; the file was not changed.";

// Unknown, and any value not listed, falls through to the general sentence after the switch.
std::string LossText(HeldLoss loss) {
    switch (loss) {
        case HeldLoss::SixteenBits: return "Tavlo keeps only 8 of its 16 bits per sample";
        case HeldLoss::Gamma: return "its gamma value would change its colours";
        case HeldLoss::Unknown: break;
    }
    return "the optimized file would show other colours";
}

// An outcome's automatic-mode sentence and its report reason; an empty string means nothing is
// told in that wording.
struct Words {
    std::string AutomaticMode;
    std::string Report;
};

// Every outcome in both wordings, side by side.
Words WordsFor(const RewriteResult& r, const std::string& path) {
    const std::string error = ErrorText(r.Error);
    const std::string damaged = path + " is damaged (" + error + ")" + kUnchanged;
    // A GIF or BMP file has no codes of the PNG unit to tell.
    const bool png = r.Error != NoError;
    switch (r.Outcome) {
        case RewriteOutcome::Rewritten: return {"", ""};
        case RewriteOutcome::AlreadySmallest:
            return {path + " is already as small as Tavlo can make it" + kUnchanged, ""};
        case RewriteOutcome::NotFound: return {"File not found.", "no such file"};
        case RewriteOutcome::NotAFile: return {"File not found.", r.Detail};
        case RewriteOutcome::NotPngByName:
            return {"Automatic optimization works only for PNG images.", "not a PNG file"};
        // The automatic mode has always told a file it cannot read as one
        // without the PNG signature: that is what its reader saw.
        case RewriteOutcome::Unreadable:
            // The automatic sentence always names the missing-signature error. The report adds the
            // system's reason in parentheses only when Detail holds one.
            return {"PNG Error: " + ErrorText(InvalidHeader) + ".",
                    "could not be read" + (r.Detail.empty() ? "" : " (" + r.Detail + ")")};
        // Without even a PNG signature the file is some other kind of file,
        // not a damaged picture.
        case RewriteOutcome::NotAPicture:
            // NotAPicture and Damaged share the automatic sentence. The report tells a PNG file's
            // finding by its error code, and a GIF or BMP file's by the kind held in Detail.
            return {damaged, png ? "not a PNG, GIF or BMP file"
                                 : "not a " + r.Detail + " image that Tavlo can read"};
        case RewriteOutcome::Damaged:
            return {damaged, png ? "damaged (" + error + ")" : "damaged " + r.Detail + " file"};
        case RewriteOutcome::TooLarge: {
            const std::string tooLarge = "too large for the memory Tavlo may take";
            return {path + " is " + tooLarge + kUnchanged, tooLarge};
        }
        case RewriteOutcome::OutOfMemory:
            return {"There is not enough memory to optimize " + path + kUnchanged,
                    "not enough memory"};
        case RewriteOutcome::PictureWouldChange:
            return {path + " cannot be optimized without changing its picture: " +
                        LossText(r.Loss) + kUnchanged,
                    "would change the picture"};
        case RewriteOutcome::Animated:
            return {path + " is animated; the automatic mode would keep only its first frame" +
                        kUnchanged,
                    "is animated"};
        case RewriteOutcome::NotReadBack:
            return {"The optimized image of " + path + " did not read back correctly" + kUnchanged,
                    "would change the picture"};
        case RewriteOutcome::TargetExists:
            // This is a report reason only, since the automatic mode says nothing here. Detail,
            // when set, names the other file whose result claims the same target.
            return {"", r.TargetPath +
                            (r.Detail.empty() ? " already exists" : " is taken by " + r.Detail)};
        case RewriteOutcome::FolderNotMade: return {"", "could not create " + r.Detail};
        case RewriteOutcome::NotReplaced: {
            const std::string text = ReplaceFailureText(r.Replace, r.TargetPath, r.Detail);
            return {text, text};
        }
        case RewriteOutcome::TimesNotKept:
            return {"", "could not give " + r.TargetPath + " the original's times"};
        // Unexpected and any unlisted value end here; Detail is empty when the exception carried
        // no words.
        case RewriteOutcome::Unexpected: break;
    }
    return {r.Detail, r.Detail};
}

}  // namespace

std::string RewriteMessage(const RewriteResult& result, const std::string& path, Wording wording) {
    // The automatic mode tells a file that cannot even be opened in the
    // words the window uses for it.
    if (wording == Wording::AutomaticMode && result.RefusedOnOpening)
        return "PNG Error: " + ErrorText(result.Error) + ".";
    Words words = WordsFor(result, path);
    return wording == Wording::AutomaticMode ? words.AutomaticMode : words.Report;
}

// Animated gives 2, while TargetExists falls to the default and gives 1. An outcome added to the
// enum gives 1 unless it is listed here.
int ExitStatusOf(RewriteOutcome outcome) {
    switch (outcome) {
        case RewriteOutcome::Rewritten:
        case RewriteOutcome::AlreadySmallest: return 0;
        case RewriteOutcome::PictureWouldChange:
        case RewriteOutcome::NotReadBack:
        case RewriteOutcome::Animated: return 2;
        default: return 1;
    }
}

// The bare throw rethrows the exception being handled, so this works only inside a catch block.
// bad_alloc is caught before std::exception because it derives from it and would otherwise end as
// Unexpected.
RewriteResult ResultOfCurrentException() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return ResultOf(RewriteOutcome::OutOfMemory);
    } catch (const std::exception& exception) {
        RewriteResult result = ResultOf(RewriteOutcome::Unexpected);
        result.Detail = exception.what();
        return result;
    } catch (...) {
        return ResultOf(RewriteOutcome::Unexpected);
    }
}

// Every outcome but the two successful ones counts as Failed, TargetExists and TimesNotKept
// included.
OutcomeCategory CategoryOf(RewriteOutcome outcome) {
    switch (outcome) {
        case RewriteOutcome::Rewritten: return OutcomeCategory::Rewritten;
        case RewriteOutcome::AlreadySmallest: return OutcomeCategory::AlreadySmallest;
        default: return OutcomeCategory::Failed;
    }
}

}  // namespace tavlo
