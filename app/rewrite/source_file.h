#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/rewrite/rewrite_outcome.h"
#include "png/codec/animation.h"
#include "png/codec/raw_picture.h"

namespace tavlo {

// NotFound, or NotAFile with what is there instead ("is a folder"), when no
// file is at the path; nothing when one is.
std::optional<RewriteResult> MissingFile(const std::string& path);

// The whole file, or nothing with the system's reason in failure.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& failure);

// The picture of a GIF or BMP file, or an animated GIF file's animation, or
// why there is neither (NotAPicture, or for a GIF file the refusals of its
// composition). A GIF file's picture is its logical screen with every image
// drawn on it (see gif_animation.h); a BMP file's keeps its alpha (see
// bitmap_picture.h).
struct SourcePicture {
    std::optional<RawPicture> Picture;
    RewriteOutcome Refusal = RewriteOutcome::NotAPicture;
    std::optional<tavlo::Animation> Animation = {};
    // What else the file says of the picture's colours, as the chunks of a
    // PNG file would say it (a BMP file's colour profile).
    std::vector<FileChunk> Chunks = {};
};
SourcePicture ReadGifPicture(const std::string& path);
SourcePicture ReadBmpPicture(const std::string& path);

}  // namespace tavlo
