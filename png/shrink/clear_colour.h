#pragma once

#include <vector>

#include "png/codec/raw_picture.h"

namespace tavlo {

// The picture with the colour of its fully transparent pixels chosen to
// compress well, one way each: black, and the colour of the pixel to the left
// (above, in the first column) that continues its neighbours' runs. Black alone
// for a palette's entries of alpha 0, which then become one entry. Nothing
// when no pixel is fully transparent by an alpha channel or a palette entry:
// a tRNS colour key is the one colour its pixels can have.
std::vector<RawPicture> ClearColourChoices(const RawPicture& picture);

}  // namespace tavlo
