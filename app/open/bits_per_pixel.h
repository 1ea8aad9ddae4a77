#pragma once

namespace tavlo {

class PngImage;

// Bits per pixel of the picture as the file describes it (not as it is held):
// 16-bit RGBA is 64, 2-bit grey is 2; 0 for an unknown colour type or no header.
int BitsPerPixel(const PngImage& image);

}  // namespace tavlo
