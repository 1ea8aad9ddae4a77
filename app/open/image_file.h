#pragma once

#include <string>

namespace tavlo {

class PngImage;

// How a file is read, chosen by its extension alone, never by its content:
// "bmp" and "gif" through a bitmap and a conversion, everything else as PNG.
enum class ImageFileKind { Png, Gif, Bmp };
ImageFileKind ImageFileKindOf(const std::string& path);

// Reads the file at path into image as its kind says; false when it could
// not be read (for a PNG file, image.ErrorCode tells why). A GIF without a
// usable first frame and a BMP without pixels cannot be read.
bool ReadImageFile(PngImage& image, const std::string& path);

// What to tell the user when ReadImageFile failed: the PNG unit's error for a
// PNG file; for a GIF or BMP file, which has no such codes, that it could
// not be read.
std::string ReadFailureText(const PngImage& image, const std::string& path);

}  // namespace tavlo
