#pragma once

#include <optional>
#include <vector>

#include "platform/bitmap.h"
#include "png/codec/raw_picture.h"

namespace tavlo {

// A 24-bit bitmap as an 8-bit RGB picture; nothing when it is empty or too
// large to hold twice.
std::optional<RawPicture> PictureOfBitmap(const Bitmap& bitmap);

// A BMP file's bitmap, as read, as an 8-bit picture: RGBA when its pixels
// carry alpha, else RGB; nothing when it cannot be held.
//
// Which files carry alpha follows what browsers and Windows show. Alpha
// needs a mask for it: in the header of 56 bytes and the V4 and V5 headers
// with bit fields (16 or 32 bits), after the 40-byte header with alpha bit
// fields, and with 32-bit pixels without bit fields in the V4 and V5 headers
// too (Chromium reads it so). The fourth
// byte of a 32-bit file whose header names no alpha mask is padding
// (Windows, GIMP; the usual 40-byte header). And a file whose pixels all
// have alpha 0 is opaque: writers fill an alpha they never used with zeros,
// and browsers, Windows and Photoshop show such a file opaque.
std::optional<RawPicture> PictureOfBmp(Bitmap bitmap);

// The chunks that carry what a BMP file's bitmap says of its colours besides
// the pixels: its embedded ICC profile as an "iCCP" chunk, when it is a
// profile of RGB colours (the only kind a PNG file of RGB pixels may have).
std::vector<FileChunk> ColorChunksOf(const Bitmap& bitmap);

}  // namespace tavlo
