#include "app/batch/optimize_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

#include "app/batch/bitmap_picture.h"
#include "app/open/image_file.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/file_identity.h"
#include "platform/file_replace.h"
#include "platform/file_stream.h"
#include "platform/memory_stream.h"
#include "platform/path.h"
#include "png/codec/png_error.h"
#include "png/codec/same_picture.h"
#include "png/shrink/shrink_png.h"

namespace tavlo {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

FileOutcome Failed(std::string reason) {
    FileOutcome outcome;
    outcome.Failure = std::move(reason);
    return outcome;
}

std::optional<std::string> MissingFileFailure(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return "no such file";
    if (!fs::is_regular_file(status)) return "not a file";
    return std::nullopt;
}

// The whole file, or nothing with the reason in failure.
std::optional<Bytes> ReadWholeFile(const std::string& path, std::string& failure) {
    if (const std::optional<std::string> missing = MissingFileFailure(path)) {
        failure = *missing;
        return std::nullopt;
    }
    errno = 0;
    const std::unique_ptr<FileStream> stream = FileStream::OpenRead(path);
    Bytes bytes;
    if (stream) bytes.resize(stream->Size());
    if (!stream || !ReadExactly(*stream, bytes.data(), bytes.size())) {
        failure = std::string("could not be read (") + std::strerror(errno ? errno : EIO) + ")";
        return std::nullopt;
    }
    return bytes;
}

// Where a file's result goes: beside it (or over it), or below the output
// folder at the place the file had below the folder it was found in.
std::string TargetPath(const InputFile& file, const FileSettings& settings,
                       const std::string& extension) {
    const std::string& base = settings.OutFolder.empty() ? file.Path : file.RelativePath;
    const std::string name = extension.empty() ? base : ReplaceExtension(base, extension);
    if (settings.OutFolder.empty()) return name;
    return (fs::path(settings.OutFolder) / name).string();
}

bool SameTimesAs(const std::string& source, const std::string& target) {
    struct stat original {};
    if (::stat(source.c_str(), &original) != 0) return false;
    const timespec times[2] = {original.st_atim, original.st_mtim};
    return ::utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
}

// How the result is written once it has proved smaller and the same picture.
struct WriteRequest {
    std::string Source;
    std::string Target;
    // The file as it was read, when the result replaces it.
    std::optional<FileIdentity> Original;
    // The result is a new file, which must not take the place of one that
    // somebody made meanwhile.
    bool MustBeNew = false;
};

FileOutcome Write(const WriteRequest& request, const Bytes& bytes, const FileSettings& settings) {
    std::error_code error;
    const fs::path folder = fs::path(request.Target).parent_path();
    if (!folder.empty()) fs::create_directories(folder, error);
    if (error) return Failed("could not create " + folder.string() + " (" + error.message() + ")");
    const bool inPlace = request.Original.has_value();
    ReplaceOptions options;
    options.Original = request.Original;
    options.KeepTimes = inPlace && !settings.UpdateTime;
    if (request.MustBeNew) options.Rename = RenameWithoutReplacing;
    const ReplaceOutcome replaced = TryReplaceFile(
        request.Target, [&](Stream& out) { out.Write(bytes.data(), bytes.size()); }, options);
    if (replaced != ReplaceOutcome::Replaced && request.MustBeNew &&
        fs::exists(request.Target, error)) {
        return Failed(request.Target + " already exists");
    }
    if (replaced != ReplaceOutcome::Replaced) {
        return Failed(ReplaceFailureText(replaced, request.Target));
    }
    // A new file has no times of its own to keep; it takes the original's.
    if (!inPlace && !settings.UpdateTime && !SameTimesAs(request.Source, request.Target)) {
        return Failed("could not give " + request.Target + " the original's times");
    }
    FileOutcome outcome;
    outcome.Result = FileResult::Optimized;
    return outcome;
}

// The common end: nothing is written unless the new file is smaller.
FileOutcome Deliver(const WriteRequest& request, uint64_t originalSize, const Bytes& bytes,
                    const FileSettings& settings) {
    FileOutcome outcome;
    if (bytes.size() >= originalSize) {
        outcome.Result = FileResult::AlreadySmallest;
    } else if (settings.DryRun) {
        outcome.Result = FileResult::Optimized;
    } else {
        outcome = Write(request, bytes, settings);
    }
    outcome.OriginalSize = originalSize;
    outcome.NewSize = bytes.size();
    outcome.TargetPath = request.Target;
    return outcome;
}

bool ShowSamePicture(const Bytes& original, const Bytes& shrunk) {
    MemoryReadStream first(original), second(shrunk);
    return ComparePictureFiles(first, second) == PictureMatch::Same;
}

FileOutcome OptimizePng(const InputFile& file, const FileSettings& settings) {
    const std::optional<FileIdentity> identity = IdentityOf(file.Path);
    std::string failure;
    const std::optional<Bytes> original = ReadWholeFile(file.Path, failure);
    if (!original) return Failed(failure);
    // Without the file's identity a change made meanwhile could not be seen.
    if (!identity) return Failed("could not be read");
    const ShrunkFile shrunk = ShrinkPngFile(*original, settings.Shrink);
    if (shrunk.Error != NoError) return Failed("damaged (" + ErrorText(shrunk.Error) + ")");
    if (!ShowSamePicture(*original, shrunk.Bytes)) return Failed("would change the picture");
    // An output folder may lead back to the file itself: that is in place too,
    // with every check of a replacement.
    const std::string target = TargetPath(file, settings, "");
    std::error_code error;
    const bool inPlace = settings.OutFolder.empty() || fs::equivalent(file.Path, target, error);
    const WriteRequest request{file.Path, target, inPlace ? identity : std::nullopt};
    return Deliver(request, original->size(), shrunk.Bytes, settings);
}

std::optional<RawPicture> ReadBmpPicture(const std::string& path, std::string& failure) {
    Bitmap bitmap;
    if (!bitmap.LoadFromFile(path) || !bitmap.ConvertTo24Bits()) {
        failure = "not a BMP image that Tavlo can read";
        return std::nullopt;
    }
    std::optional<RawPicture> picture = PictureOfBitmap(bitmap);
    if (!picture) failure = "not a BMP image that Tavlo can read";
    return picture;
}

// A damaged GIF file is refused: its PNG file would keep only what could be
// decoded of it, silently.
std::optional<RawPicture> ReadGifPicture(const std::string& path, std::string& failure) {
    GifImage gif;
    failure = "not a GIF image that Tavlo can read";
    if (!gif.LoadFromFile(path) || gif.Frames.empty()) return std::nullopt;
    GifFrame& first = *gif.Frames.front();
    std::optional<RawPicture> picture = PictureOfGifFrame(first);
    if (picture && (gif.Damaged || first.Damaged)) {
        failure = "damaged GIF file";
        return std::nullopt;
    }
    return picture;
}

FileOutcome ConvertToPng(const InputFile& file, ImageFileKind kind, const FileSettings& settings) {
    const std::string target = TargetPath(file, settings, ".png");
    if (const std::optional<std::string> missing = MissingFileFailure(file.Path)) {
        return Failed(*missing);
    }
    std::error_code error;
    if (fs::exists(fs::symlink_status(target, error))) return Failed(target + " already exists");
    std::string failure;
    const std::optional<RawPicture> picture = kind == ImageFileKind::Gif
                                                  ? ReadGifPicture(file.Path, failure)
                                                  : ReadBmpPicture(file.Path, failure);
    if (!picture) return Failed(failure);
    const std::vector<uint8_t> shrunk = ShrinkPicture(*picture, settings.Shrink);
    if (shrunk.empty()) return Failed("too large for the memory available");
    MemoryStream reference;
    WriteRawPicture(*picture, RawEncoding{}, reference);
    if (!ShowSamePicture(reference.Bytes(), shrunk)) return Failed("would change the picture");
    const std::optional<uint64_t> originalSize = FileSize(file.Path);
    if (!originalSize) return Failed("could not be read");
    return Deliver({file.Path, target, std::nullopt, true}, *originalSize, shrunk, settings);
}

FileOutcome OptimizeByKind(const InputFile& file, const FileSettings& settings) {
    const ImageFileKind kind = ImageFileKindOf(file.Path);
    if (kind == ImageFileKind::Png) return OptimizePng(file, settings);
    return ConvertToPng(file, kind, settings);
}

}  // namespace

FileOutcome OptimizeFile(const InputFile& file, const FileSettings& settings) {
    const auto start = std::chrono::steady_clock::now();
    FileOutcome outcome;
    try {
        outcome = OptimizeByKind(file, settings);
    } catch (const std::bad_alloc&) {
        outcome = Failed("not enough memory");
    } catch (const std::exception& exception) {
        outcome = Failed(exception.what());
    }
    outcome.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

}  // namespace tavlo
