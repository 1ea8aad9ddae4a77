#include "app/optimize/auto_optimize.h"

#include <memory>
#include <new>
#include <optional>

#include "app/open/image_file.h"
#include "app/optimize/encoded_file.h"
#include "app/optimize/smallest_file.h"
#include "platform/file_replace.h"
#include "platform/file_stream.h"
#include "platform/parallel.h"
#include "platform/path.h"
#include "png/codec/raw_rows.h"
#include "png/codec/same_picture.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// Encodes the image as the automatic mode writes it and compares the bytes,
// as they come, with the picture of the original file.
PictureMatch EncodeAndCompare(PngImage& image, Stream& original, EncodedFile& encoded) {
    ParallelJobs encoder;
    encoder.Start(1, [&](size_t) {
        try {
            image.SaveToStream(encoded);
        } catch (const std::bad_alloc&) {
            encoded.Fail();
        } catch (...) {
            encoded.Close();  // the comparison waits for bytes that will not come
            throw;
        }
        encoded.Close();
    });
    const PictureMatch match = ComparePictureFiles(original, encoded);
    encoder.Join();
    if (encoded.WriteFailed()) return PictureMatch::SecondDamaged;
    return match;
}

// Why the held picture cannot give back the file's own: it keeps 8 bits of
// each sample, and colours pass through the gamma tables on the way.
std::string WhyPictureChanges(const PngImage& image) {
    if (image.Header()->BitDepth == 16) return "Tavlo keeps only 8 of its 16 bits per sample";
    for (int v = 0; v < 256; ++v) {
        if (image.InverseGammaTable[image.GammaTable[v]] != v)
            return "its gamma value would change its colours";
    }
    return "the optimized file would show other colours";
}

const char* const kUnchanged = "; the file was not changed.";

// The window forgives damage; a file rewritten without asking must be whole.
bool LoadIntact(PngImage& image, const std::string& path, const WarningSink& warn) {
    if (!ReadImageFile(image, path)) {
        warn(ReadFailureText(image, path));
        return false;
    }
    std::unique_ptr<FileStream> file = FileStream::OpenRead(path);
    const PngErrorCode damage = file ? CheckIntact(*file) : InvalidHeader;
    if (damage == NoError) return true;
    warn(path + " is damaged (" + ErrorText(damage) + ")" + kUnchanged);
    return false;
}

// Encodes the image into `encoded`; a result when the file must stay as it is.
std::optional<AutoResult> RefuseUnlessFaithfulAndSmaller(PngImage& image, const std::string& path,
                                                         EncodedFile& encoded,
                                                         const WarningSink& warn) {
    std::unique_ptr<FileStream> original = FileStream::OpenRead(path);
    const PictureMatch match =
        original ? EncodeAndCompare(image, *original, encoded) : PictureMatch::FirstDamaged;
    switch (match) {
        case PictureMatch::Same: break;
        case PictureMatch::Differs:
            warn(path + " cannot be optimized without changing its picture: " +
                 WhyPictureChanges(image) + kUnchanged);
            return AutoResult::PictureWouldChange;
        case PictureMatch::FirstDamaged:
            warn("Could not read " + path + " again" + kUnchanged);
            return AutoResult::Failed;
        case PictureMatch::SecondDamaged:
            warn("The optimized image of " + path + " did not read back correctly" + kUnchanged);
            return AutoResult::Failed;
    }
    if (encoded.Size() < original->Size()) return std::nullopt;
    warn(path + " is already as small as Tavlo can make it" + kUnchanged);
    return AutoResult::AlreadySmallest;
}

}  // namespace

int ExitStatusOf(AutoResult result) {
    switch (result) {
        case AutoResult::Optimized:
        case AutoResult::AlreadySmallest: return 0;
        case AutoResult::PictureWouldChange: return 2;
        default: return 1;
    }
}

AutoResult AutoOptimize(PngImage& image, const std::string& path, const WarningSink& warn) {
    if (!IsExistingFile(path)) {
        warn("File not found.");
        return AutoResult::Failed;
    }
    if (ExtensionOf(path) != "png") {
        warn("Automatic optimization works only for PNG images.");
        return AutoResult::Failed;
    }
    // Taken before the read, so that a change while reading counts too.
    const std::optional<FileIdentity> identity = IdentityOf(path);
    if (!LoadIntact(image, path, warn)) return AutoResult::Failed;
    OptimizeForSmallestFile(image);

    EncodedFile encoded;
    if (const std::optional<AutoResult> refused =
            RefuseUnlessFaithfulAndSmaller(image, path, encoded, warn)) {
        return *refused;
    }
    ReplaceOptions options;
    // A file that was gone before the read matches no identity of a file.
    options.Original = identity.value_or(FileIdentity{});
    options.KeepTimes = true;
    const ReplaceOutcome outcome = TryReplaceFile(
        path, [&encoded](Stream& file) { encoded.WriteTo(file); }, options);
    if (outcome != ReplaceOutcome::Replaced) {
        warn(ReplaceFailureText(outcome, path));
        return AutoResult::Failed;
    }
    return AutoResult::Optimized;
}

}  // namespace tavlo
