#pragma once

#include <array>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/dib.h"

namespace tavlo {

class GifFrame;
struct GifPalette;

// Bits per pixel of the indexed picture a frame decodes into: 1 for a
// 2-colour table, 4 up to 16 colours, else 8 (also without any table).
uint16_t FrameBitsPerPixel(uint8_t colorBits);

// The frame's colours in bitmap order. Entries past the palette are grey, so
// a stray index shows up as grey; an empty palette counts as 256 black entries.
std::array<RgbQuad, 256> FrameColorTable(const GifPalette& palette);

// How a frame's data is read. The window reads it as it always has, lenient
// with codes no encoder sends. A conversion reads it as browsers do, which
// take minimum code sizes up to 11, and counts such a code as damage: what
// the lenient reading makes of it is a guess, not the file's picture.
enum class FrameReading { Window, Browsers };

// Decodes the frame into a bottom-up indexed bitmap of the frame's own size.
// False when the frame has no pixels, is too large, or is large and has too
// little data to fill it; damaged tells whether the image data turned out
// damaged, as the reading counts damage.
bool MakeIndexedFrameBitmap(const GifFrame& frame, FrameReading reading, Bitmap& bitmap,
                            bool& damaged);

// Makes the frame's 24-bit bitmap (the transparent index keeps its palette
// colour); false when it cannot be made. Adds decoding damage to the frame's
// damaged flag, as well as a frame too large to hold.
bool MakeFrameBitmap(GifFrame& frame, Bitmap& bitmap);

}  // namespace tavlo
