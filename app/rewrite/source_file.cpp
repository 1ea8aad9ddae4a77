/*
 * Gets a source file's bytes or picture for the rewrite. MissingFile sorts out paths that hold no
 * regular file, and ReadWholeFile loads the bytes or gives the system's reason. The GIF and BMP
 * readers turn those formats into a SourcePicture, whose default value is the NotAPicture refusal.
 */
#include "app/rewrite/source_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/rewrite/bitmap_picture.h"
#include "app/rewrite/gif_animation.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/file_stream.h"

namespace tavlo {

namespace fs = std::filesystem;

std::optional<RewriteResult> MissingFile(const std::string& path) {
    std::error_code error;
    // The error_code form does not throw; a status that could not be read has no type and ends as
    // NotFound. Links are followed, so a link to a regular file counts as a file.
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return ResultOf(RewriteOutcome::NotFound);
    if (fs::is_regular_file(status)) return std::nullopt;
    RewriteResult result = ResultOf(RewriteOutcome::NotAFile);
    result.Detail = fs::is_directory(status) ? "is a folder" : "is not a regular file";
    return result;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& failure) {
    errno = 0;
    const std::unique_ptr<FileStream> stream = FileStream::OpenRead(path);
    std::vector<uint8_t> bytes;
    if (stream) bytes.resize(stream->Size());
    if (!stream || !ReadExactly(*stream, bytes.data(), bytes.size())) {
        // errno is cleared first so that a stale value is not reported; a failure that set none is
        // told in EIO's words.
        failure = std::strerror(errno ? errno : EIO);
        return std::nullopt;
    }
    return bytes;
}

SourcePicture ReadBmpPicture(const std::string& path) {
    Bitmap bitmap;
    if (!bitmap.LoadFromFile(path)) return {};
    // The colour chunks are taken before the bitmap is moved into the picture.
    std::vector<FileChunk> chunks = ColorChunksOf(bitmap);
    SourcePicture source{PictureOfBmp(std::move(bitmap))};
    source.Chunks = std::move(chunks);
    return source;
}

SourcePicture ReadGifPicture(const std::string& path) {
    GifImage gif;
    if (!gif.LoadFromFile(path)) return {};
    // A still of an animation would be no copy of it: it becomes an animated PNG file.
    if (!IsAnimatedGif(gif)) return ComposeGifStill(gif);
    ComposedGif composed = ComposeGifAnimation(gif);
    // An animated GIF file gives no still Picture, only its composition's refusal and animation.
    return {std::nullopt, composed.Refusal, std::move(composed.Animation)};
}

}  // namespace tavlo
