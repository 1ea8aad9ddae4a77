#pragma once

#include "png/codec/animation.h"
#include "png/codec/same_picture.h"

namespace tavlo {

class Stream;

// Whether two animations show the same: the canvas, the plays, the hidden
// default image (there or not, and its pixels), and frame by frame the
// offset, delay, dispose and blend fields and every pixel at full precision,
// compared as SamePictures compares.
bool SameAnimations(const Animation& first, const Animation& second);

// Reads an animated PNG file the strict way (see ReadAnimation) and compares
// its animation with the original: Same, Differs, or SecondDamaged when the
// file does not read as an intact animation.
PictureMatch CompareAnimationFile(const Animation& original, Stream& file);

}  // namespace tavlo
