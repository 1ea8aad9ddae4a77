#pragma once

#include <cstdint>

#include "platform/bmp_colors.h"

namespace tavlo {

class Stream;

// What the file header and the information header of a BMP file image say,
// whichever of the core, info, V4, V5 or OS/2 2.x layouts it uses. Offsets count from
// the first byte of the file image.
struct BmpHeader {
    uint32_t PixelOffset = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t BitsPerPixel = 0;
    uint32_t Compression = 0;
    ColorMasks Masks;
    uint32_t TableOffset = 0;
    uint32_t TableEntrySize = 4;
    // Colour table entries to read; the rest of the 2^bpp entries stay black.
    uint32_t TableCount = 0;
    // The colour profile a V5 header embeds; a size of 0 without one. The
    // header alone cannot tell whether the file holds it.
    uint64_t ProfileOffset = 0;
    uint32_t ProfileSize = 0;
};

// Reads the headers at the stream position and checks that they describe a
// picture we can hold; false for anything impossible or unsupported.
bool ReadBmpHeader(Stream& stream, BmpHeader& header);

}  // namespace tavlo
