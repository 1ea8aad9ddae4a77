#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "png/codec/png_error.h"
#include "png/codec/raw_picture.h"
#include "png/shrink/shrink_options.h"

namespace tavlo {

struct ShrunkFile {
    // NoError, or why the file could not be read (it is damaged, too large...).
    PngErrorCode Error = NoError;
    // The file was read, but the memory ran out before a smaller one was made.
    bool OutOfMemory = false;
    // The smallest PNG file found; it may still be larger than the original,
    // which the caller compares. It shows the same picture, which the caller
    // proves by reading it back.
    std::vector<uint8_t> Bytes;
};

// A PNG file read the strict way: its picture and every chunk, or why not.
struct ReadPng {
    PngErrorCode Error = NoError;
    std::optional<RawPicture> Picture;
    std::vector<FileChunk> Chunks;
};
ReadPng ReadPngFile(const std::vector<uint8_t>& file, const Limits& limits = {});

// The smallest lossless form of a PNG file that was read: the picture in
// every format that holds it exactly, each row filtered by several
// strategies, the best compressed by the strongest deflater that the options
// allow, with the chunks the metadata policy keeps. It may still be larger
// than the file, which the caller compares; nothing when memory ran out.
std::vector<uint8_t> ShrinkReadPng(const std::vector<uint8_t>& file, const ReadPng& read,
                                   const ShrinkOptions& options, const Limits& limits = {});

// Both at once.
ShrunkFile ShrinkPngFile(const std::vector<uint8_t>& file, const ShrinkOptions& options,
                         const Limits& limits = {});

// The same for a picture that has no file of its own (from a GIF or BMP),
// with the ancillary chunks its source gives it, such as a colour profile,
// kept as the metadata policy says; nothing when memory ran out.
std::vector<uint8_t> ShrinkPicture(const RawPicture& picture, const ShrinkOptions& options,
                                   const std::vector<FileChunk>& chunks = {});

// The smallest zlib stream of a picture's image data in the picture's own
// format, as the search of a still finds it: the filterings that each effort
// up to searchEffort would try, each compressed by the final deflaters of the
// efforts that chose it; nothing when memory ran out. An animation's frames
// are searched so, one at a time.
std::vector<uint8_t> SmallestImageData(const RawPicture& picture, uint8_t interlaceMethod,
                                       const ShrinkOptions& options, int searchEffort);

}  // namespace tavlo
