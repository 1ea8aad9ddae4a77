#pragma once

#include <vector>

#include "png/codec/raw_picture.h"

namespace tavlo {

// What the chunks a file keeps allow its picture's format to become.
struct FormatFreedom {
    // False when a kept chunk is written for this very format (a background
    // colour, a histogram, a chunk unknown to us that is not
    // safe to copy): then the picture keeps its colour type and depth.
    bool ChangeFormat = true;
    // False when an ICC profile is kept: a profile is for grey or for colour
    // pictures, so the picture stays on its side.
    bool CrossGreyAndColour = true;
};

// The picture in every format that holds every pixel's colour and alpha
// exactly and that freedom allows: 16 bits down to 8, colour to grey, an
// opaque alpha channel dropped, a binary alpha channel turned into a tRNS
// colour key, at most 256 colours into a palette (in a few orders), grey and
// palette depths down to 4, 2 and 1. Fewest bits per pixel first; the
// picture as it is comes alone when nothing else holds it.
std::vector<RawPicture> LosslessFormats(const RawPicture& picture, const FormatFreedom& freedom);

}  // namespace tavlo
