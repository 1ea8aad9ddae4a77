#pragma once

#include <optional>
#include <vector>

#include "png/codec/animation.h"
#include "png/codec/chunk_walker.h"
#include "png/codec/limits.h"
#include "png/codec/png_error.h"

namespace tavlo {

class Stream;

// Whether a PNG file is animated: an "acTL" chunk comes before its image
// data. Reads chunk heads only, from the stream's current position, and
// says no for anything that is no PNG file.
bool HoldsAnimation(Stream& stream);

// Reads an animated PNG file the strict way into an animation: everything
// the strict reader of a still calls damage (see RawRowReader), and besides
// (InvalidAnimation) an "acTL" missing, repeated, after an "fcTL" or
// counting other than the frames there are, sequence numbers out of order,
// frame data before the image data or with no "fcTL" before it, "IDAT"
// after any chunk that follows the image data, "PLTE" after the image data,
// a frame outside the canvas, a frame control of unknown dispose or blend.
// The limits' picture bytes bound all pictures together. When given a list,
// it hands back every chunk of the file as well.
std::optional<Animation> ReadAnimation(Stream& stream, PngErrorCode& error,
                                       const Limits& limits = {},
                                       std::vector<FileChunk>* chunks = nullptr);

}  // namespace tavlo
