#pragma once

#include <optional>

#include "app/rewrite/rewrite_outcome.h"
#include "app/rewrite/source_file.h"
#include "png/codec/animation.h"

namespace tavlo {

class GifImage;

// Whether viewers play the file as an animation rather than show a still: it
// has more than one image, and an image asks for a delay or the file asks to
// loop, or it is a GIF87a file, which has no way to ask for either and whose
// images most readers play one after the other. Images of a GIF89a file
// without delays, drawn one after the other (the tiles of a "high-colour"
// GIF), make one still picture.
bool IsAnimatedGif(const GifImage& gif);

// A GIF file's images composed on its logical screen the way browsers draw
// them, or why there are none: NotAPicture when not even the first image can
// be decoded, Damaged when an image or the file's structure is damaged (its
// PNG file would silently keep only a part, or show a guess at what a broken
// code meant), OutOfMemory when the images and the frames kept would hold
// more than one picture may.
struct ComposedGif {
    std::optional<tavlo::Animation> Animation;
    RewriteOutcome Refusal = RewriteOutcome::NotAPicture;
};

// Every image as one frame that shows the whole canvas as it looks once the
// image is drawn: the first frame covers the canvas, each later one the
// rectangle that changed since the frame before it (a single pixel when
// nothing did) at its offset; all frames 8-bit RGBA, disposed None and
// blended Source, each with its image's delay as the file gives it
// (hundredths of a second), and the file's loop count as plays (0 for ever).
ComposedGif ComposeGifAnimation(GifImage& gif);

// The still picture, 8-bit RGBA: the canvas once every image is drawn.
SourcePicture ComposeGifStill(GifImage& gif);

}  // namespace tavlo
