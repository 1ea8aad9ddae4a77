#include "app/optimize/auto_optimize.h"

#include <new>
#include <optional>

#include "app/optimize/encoded_file.h"
#include "app/optimize/filter_search.h"
#include "app/optimize/search_workers.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "png/picture_compare.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// Encodes the image as the automatic mode writes it and checks the bytes by
// reading them back as they come; false when they do not hold the picture.
bool EncodeVerified(PngImage& image, EncodedFile& encoded) {
    SearchWorkers encoder;
    encoder.Start(1, [&](int) {
        try {
            image.SaveToStream(encoded);
        } catch (const std::bad_alloc&) {
            encoded.Fail();
        }
        encoded.Close();
    });
    PngImage readBack;
    readBack.LoadFromStream(encoded);
    encoder.Join();
    if (encoded.WriteFailed()) return false;
    return readBack.ErrorCode == NoError && HoldsWrittenPicture(image, readBack);
}

}  // namespace

bool AutoOptimize(PngImage& image, const std::string& path, const WarningSink& warn) {
    if (!IsExistingFile(path)) {
        warn("File not found.");
        return false;
    }
    if (ExtensionOf(path) != "png") {
        warn("Automatic optimization works only for PNG images.");
        return false;
    }
    // Taken before the read, so that a change while reading counts too.
    const std::optional<FileIdentity> original = IdentityOf(path);
    image.LoadFromFile(path);
    if (image.ErrorCode != NoError) {
        warn("PNG Error: " + ErrorText(image.ErrorCode) + ".");
        return false;
    }
    StripChunks(image);
    TrialFilterSet(FilterSearch(image), image);
    image.CompressionLevel = 9;
    image.InterlaceMethod = 0;

    EncodedFile encoded;
    if (!EncodeVerified(image, encoded)) {
        warn("The optimized image of " + path +
             " did not read back correctly; the file was not changed.");
        return false;
    }
    ReplaceOptions options;
    // A file that was gone before the read matches no identity of a file.
    options.Original = original.value_or(FileIdentity{});
    options.KeepTimes = true;
    const ReplaceOutcome outcome = TryReplaceFile(
        path, [&encoded](Stream& file) { encoded.WriteTo(file); }, options);
    if (outcome != ReplaceOutcome::Replaced) {
        warn(ReplaceFailureText(outcome, path));
        return false;
    }
    return true;
}

}  // namespace tavlo
