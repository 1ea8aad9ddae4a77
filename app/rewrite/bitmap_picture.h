#pragma once

#include <optional>

#include "png/codec/raw_picture.h"

namespace tavlo {

class Bitmap;
class GifFrame;

// A 24-bit bitmap as an 8-bit RGB picture; nothing when it is empty or too
// large to hold twice.
std::optional<RawPicture> PictureOfBitmap(const Bitmap& bitmap);

// A GIF frame as an 8-bit picture: RGB, or RGBA when the frame has a
// transparent colour index, whose pixels get alpha 0 and keep their colour.
// Nothing when the frame cannot be decoded.
std::optional<RawPicture> PictureOfGifFrame(GifFrame& frame);

}  // namespace tavlo
