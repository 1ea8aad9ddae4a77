#pragma once

#include <cstdint>
#include <vector>

#include "png/codec/animation.h"
#include "png/codec/chunk_walker.h"
#include "png/shrink/shrink_options.h"

namespace tavlo {

// The smallest animated PNG file of an animation (at least one frame, all
// its pictures in one format) that the options find: the default image and
// every frame in the one format (PNG has one for all) that holds each of
// them exactly, of the formats that each effort up to the options' own
// chooses by all pictures together, the one of the smallest file; each
// picture filtered and compressed on its own as a still's search does,
// which tries what the efforts below the options' own would; every picture
// interlaced alike (not at all, unless the options keep an interlaced
// animation so); the acTL and every fcTL field kept, with fresh sequence
// numbers. The chunks of the file it came from (as ReadAnimation hands them
// back; none for an animation made elsewhere) are kept as the metadata
// policy says. Nothing when memory ran out. The caller proves the result by
// reading it back (CompareAnimationFile).
std::vector<uint8_t> ShrinkAnimation(const Animation& animation,
                                     const std::vector<FileChunk>& chunks,
                                     const ShrinkOptions& options);

}  // namespace tavlo
