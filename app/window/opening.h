#pragma once

#include <string>

namespace tavlo {

class PngImage;

// Bits per pixel of the picture as the file describes it (not as it is held):
// 16-bit RGBA is 64, 2-bit grey is 2; 0 for an unknown colour type or no header.
int BitsPerPixel(const PngImage& image);

// Reads the file at path into image by its extension, the content is never
// looked at: "bmp" and "gif" through a bitmap and a conversion, everything
// else as PNG. The outcome is image.ErrorCode; a GIF without a usable first
// frame and an unreadable or empty BMP count as InvalidHeader.
void ReadImageFile(PngImage& image, const std::string& path);

}  // namespace tavlo
