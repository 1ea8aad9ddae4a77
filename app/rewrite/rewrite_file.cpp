#include "app/rewrite/rewrite_file.h"

#include <filesystem>
#include <functional>
#include <new>
#include <optional>

#include "app/open/image_file.h"
#include "app/rewrite/encoded_file.h"
#include "app/rewrite/result_writer.h"
#include "app/rewrite/source_file.h"
#include "platform/file_identity.h"
#include "platform/memory_stream.h"
#include "platform/parallel.h"
#include "platform/path.h"
#include "png/codec/animation_reader.h"
#include "png/codec/same_animation.h"
#include "png/codec/same_picture.h"
#include "png/shrink/run_plan.h"
#include "png/shrink/shrink_animation.h"
#include "png/shrink/shrink_png.h"

namespace tavlo {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// What a reader's error code says of a file.
RewriteOutcome OutcomeOfReadError(PngErrorCode error) {
    if (error == InvalidHeader) return RewriteOutcome::NotAPicture;
    if (error == SizeExceedsRange) return RewriteOutcome::TooLarge;
    return RewriteOutcome::Damaged;
}

// A result for a file that the strict reader refused.
RewriteResult RefusedByReader(PngErrorCode error) {
    RewriteResult result = ResultOf(OutcomeOfReadError(error));
    result.Error = error;
    return result;
}

// Makes the new file on a thread of its own while its bytes, as they come,
// are compared with the original picture: reading back then costs hardly
// any time beside the making. The bytes that go into the file are the ones
// read back.
PictureMatch MakeAndCompare(const std::function<void(Stream&)>& make,
                            const std::function<PictureMatch(Stream&)>& compare,
                            EncodedFile& made) {
    ParallelJobs maker;
    maker.Start(1, [&](size_t) {
        try {
            make(made);
        } catch (const std::bad_alloc&) {
            made.Fail();
        } catch (...) {
            made.Close();  // the comparison waits for bytes that will not come
            throw;
        }
        made.Close();
    });
    const PictureMatch match = compare(made);
    maker.Join();
    return match;
}

// A maker for MakeAndCompare from a shrinker that hands back the whole
// file, or nothing when memory ran out (then outOfMemory is set).
std::function<void(Stream&)> WritingBytesOf(const std::function<Bytes()>& shrink,
                                            bool& outOfMemory) {
    return [shrink, &outOfMemory](Stream& out) {
        const Bytes shrunk = shrink();
        outOfMemory = shrunk.empty();
        out.Write(shrunk.data(), shrunk.size());
    };
}

// The proof lets the colour of clear pixels go only where the user let the
// plan change it.
ClearColour ClearColourOf(const RewriteJob& job) {
    const bool free = job.Plan.Kind == PlanKind::SmallestFiles && job.Plan.Options.FreeClearColour;
    return free ? ClearColour::Free : ClearColour::Kept;
}

// Nothing when the proven file may be written; else how the rewrite ends.
std::optional<RewriteResult> RefuseUnlessSameAndSmaller(PictureMatch match, const EncodedFile& made,
                                                        uint64_t originalSize) {
    if (made.WriteFailed()) return ResultOf(RewriteOutcome::OutOfMemory);
    if (match == PictureMatch::Differs) return ResultOf(RewriteOutcome::PictureWouldChange);
    if (match != PictureMatch::Same) return ResultOf(RewriteOutcome::NotReadBack);
    if (made.Size() < originalSize) return std::nullopt;
    RewriteResult result = ResultOf(RewriteOutcome::AlreadySmallest);
    result.OriginalSize = originalSize;
    result.NewSize = made.Size();
    return result;
}

RewriteResult Deliver(const RewriteJob& job, const WriteRequest& request, const EncodedFile& made,
                      uint64_t originalSize) {
    RewriteResult result =
        job.DryRun ? ResultOf(RewriteOutcome::Rewritten) : WriteResult(request, made);
    result.OriginalSize = originalSize;
    result.NewSize = made.Size();
    return result;
}

// The file leads back to itself: an output folder may be the file's own.
bool IsInPlace(const RewriteJob& job) {
    std::error_code error;
    return job.Target == job.Path || fs::equivalent(job.Path, job.Target, error);
}

// A PNG file as read, with the identity it had before it was read.
struct OriginalPng {
    Bytes File;
    std::optional<FileIdentity> Identity;
};

// Writes the proven new file over the PNG file it came from or to its target.
RewriteResult DeliverPng(const RewriteJob& job, const OriginalPng& original,
                         const EncodedFile& made) {
    const bool inPlace = IsInPlace(job);
    return Deliver(job,
                   {job.Path, job.Target, inPlace ? original.Identity : std::nullopt, !inPlace,
                    job.UpdateTime},
                   made, original.File.size());
}

RewriteResult RewriteStill(const RewriteJob& job, const OriginalPng& original) {
    PlanRun run(original.File, job.Plan);
    if (run.Report().PictureWouldChange) {
        RewriteResult result = ResultOf(RewriteOutcome::PictureWouldChange);
        result.Loss = run.Report().Loss;
        return result;
    }
    EncodedFile made;
    PictureMatch match = PictureMatch::Differs;
    if (run.Report().Error == NoError && !run.Report().OutOfMemory) {
        match =
            MakeAndCompare([&](Stream& out) { run.Make(out); },
                           [&](Stream& out) { return run.Prove(out, ClearColourOf(job)); }, made);
    }
    const ShrinkReport& report = run.Report();
    if (report.Error != NoError) {
        RewriteResult result = RefusedByReader(report.Error);
        result.RefusedOnOpening = report.RefusedOnOpening;
        return result;
    }
    if (report.OutOfMemory) return ResultOf(RewriteOutcome::OutOfMemory);
    if (std::optional<RewriteResult> refused =
            RefuseUnlessSameAndSmaller(match, made, original.File.size())) {
        refused->Loss = report.Loss;
        return *refused;
    }
    return DeliverPng(job, original, made);
}

// Every frame is kept, and proven frame by frame with its fields.
RewriteResult RewriteAnimation(const RewriteJob& job, const OriginalPng& original) {
    MemoryReadStream stream(original.File);
    PngErrorCode error = NoError;
    std::vector<FileChunk> chunks;
    const std::optional<Animation> animation = ReadAnimation(stream, error, {}, &chunks);
    if (!animation) return RefusedByReader(error);
    EncodedFile made;
    bool outOfMemory = false;
    const PictureMatch match = MakeAndCompare(
        WritingBytesOf([&] { return ShrinkAnimation(*animation, chunks, job.Plan.Options); },
                       outOfMemory),
        [&](Stream& out) { return CompareAnimationFile(*animation, out); }, made);
    if (outOfMemory) return ResultOf(RewriteOutcome::OutOfMemory);
    if (std::optional<RewriteResult> refused =
            RefuseUnlessSameAndSmaller(match, made, original.File.size())) {
        return *refused;
    }
    return DeliverPng(job, original, made);
}

RewriteResult RewritePng(const RewriteJob& job) {
    OriginalPng original;
    // Taken before the read, so that a change while reading counts too.
    original.Identity = IdentityOf(job.Path);
    std::string failure;
    std::optional<Bytes> file = ReadWholeFile(job.Path, failure);
    // Without the file's identity a change made meanwhile could not be seen.
    if (!file || !original.Identity) {
        RewriteResult result = ResultOf(RewriteOutcome::Unreadable);
        result.Detail = failure;
        return result;
    }
    original.File = std::move(*file);
    MemoryReadStream stream(original.File);
    if (!HoldsAnimation(stream)) return RewriteStill(job, original);
    // The automatic mode holds one picture: it would keep the default image alone.
    if (job.Plan.Kind == PlanKind::AutomaticMode) return ResultOf(RewriteOutcome::Animated);
    return RewriteAnimation(job, original);
}

RewriteResult ConvertToPng(const RewriteJob& job, ImageFileKind kind) {
    const SourcePicture source =
        kind == ImageFileKind::Gif ? ReadGifPicture(job.Path) : ReadBmpPicture(job.Path);
    if (!source.Picture && !source.Animation) {
        RewriteResult result = ResultOf(source.Refusal);
        result.Detail = kind == ImageFileKind::Gif ? "GIF" : "BMP";
        return result;
    }
    // A still is proven against its picture, an animation frame by frame
    // against the frames composed from the file.
    std::function<Bytes()> shrink;
    std::function<PictureMatch(Stream&)> compare;
    if (source.Animation) {
        const Animation& animation = *source.Animation;
        shrink = [&] { return ShrinkAnimation(animation, {}, job.Plan.Options); };
        compare = [&](Stream& out) { return CompareAnimationFile(animation, out); };
    } else {
        const RawPicture& picture = *source.Picture;
        shrink = [&] { return ShrinkPicture(picture, job.Plan.Options, source.Chunks); };
        compare = [&](Stream& out) {
            return ComparePictureWithFile(picture, out, ClearColourOf(job));
        };
    }
    EncodedFile made;
    bool outOfMemory = false;
    const PictureMatch match = MakeAndCompare(WritingBytesOf(shrink, outOfMemory), compare, made);
    if (outOfMemory) return ResultOf(RewriteOutcome::OutOfMemory);
    const std::optional<uint64_t> originalSize = FileSize(job.Path);
    if (!originalSize) return ResultOf(RewriteOutcome::Unreadable);
    if (std::optional<RewriteResult> refused =
            RefuseUnlessSameAndSmaller(match, made, *originalSize)) {
        return *refused;
    }
    return Deliver(job, {job.Path, job.Target, std::nullopt, true, job.UpdateTime}, made,
                   *originalSize);
}

// A result that goes elsewhere is a new file: whatever is at its place
// already, this run did not make, and it stays.
bool TargetTaken(const RewriteJob& job) {
    std::error_code error;
    return !IsInPlace(job) && fs::exists(fs::symlink_status(job.Target, error));
}

RewriteResult Rewrite(const RewriteJob& job) {
    if (std::optional<RewriteResult> missing = MissingFile(job.Path)) return *missing;
    if (job.PngNamesOnly && ExtensionOf(job.Path) != "png")
        return ResultOf(RewriteOutcome::NotPngByName);
    if (TargetTaken(job)) return ResultOf(RewriteOutcome::TargetExists);
    const ImageFileKind kind = ImageFileKindOf(job.Path);
    if (kind == ImageFileKind::Png) return RewritePng(job);
    return ConvertToPng(job, kind);
}

}  // namespace

RewriteResult RewriteFile(const RewriteJob& job) {
    RewriteResult result;
    try {
        result = Rewrite(job);
    } catch (...) {
        result = ResultOfCurrentException();
    }
    result.TargetPath = job.Target;
    return result;
}

}  // namespace tavlo
