#pragma once

#include "platform/canvas.h"

namespace tavlo {

class PngImage;

// The three off-screen pictures behind the logo box and the image view.
struct Pictures {
    Canvas LogoBitmap;  // 141 × 35, the built-in "LOGO"
    Canvas TileBitmap;  // 64 × 64, the built-in "IMGBACK"
    Canvas ViewBitmap;  // what the image panel shows: the tile at start, then the image
};

inline constexpr int kLogoWidth = 141;
inline constexpr int kLogoHeight = 35;
inline constexpr int kTileSize = 64;

// Draws the built-in pictures into their bitmaps and fills the view with the tile.
void LoadPictures(Pictures& pictures);
// Makes the view the image's size and draws the image into it: pictures with
// alpha over the tile, all others (one transparent colour included) opaque.
void ComposeView(const PngImage& image, Pictures& pictures);

}  // namespace tavlo
