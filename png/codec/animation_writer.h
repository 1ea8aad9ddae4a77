#pragma once

#include <cstdint>

#include "png/codec/animation.h"
#include "png/codec/raw_picture.h"

namespace tavlo {

class Stream;

// The pieces of an animated PNG file, for writers that compress its
// pictures their own way: the animation control ("acTL": frames and plays),
// and a frame's control ("fcTL"), which takes the next sequence number.
void WriteAnimationControl(const Animation& animation, Stream& stream);
void WriteFrameControl(const AnimationFrame& frame, uint32_t& sequence, Stream& stream);

// The format of the file's header: the pictures' format at the canvas size.
RawFormat AnimationFormat(const Animation& animation);

// Writes the animation as an animated PNG file, every picture encoded alike:
// signature, IHDR, acTL, PLTE and tRNS when the format has them, the default
// image (the first frame, with its fcTL before it, unless the default image
// is hidden), each further frame's fcTL and fdAT chunks, IEND. Every picture
// must have the first frame's format; there is at least one frame.
void WriteAnimation(const Animation& animation, const RawEncoding& encoding, Stream& stream);

}  // namespace tavlo
