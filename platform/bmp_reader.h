#pragma once

namespace tavlo {

class Bitmap;
class Stream;

// Reads a BMP file image at the stream position into the bitmap. On failure
// the bitmap may hold a partial picture; the caller clears it.
bool ReadBmp(Stream& stream, Bitmap& bitmap);

}  // namespace tavlo
