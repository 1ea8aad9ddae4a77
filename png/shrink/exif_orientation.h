#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tavlo {

// The orientation an "eXIf" chunk gives its picture: the TIFF orientation tag
// of the first image directory, 1 ("normal") to 8. Nothing when the data is
// not a TIFF structure read the strict way, holds no such tag or holds it
// twice, or holds a value outside 1 to 8.
std::optional<uint16_t> ExifOrientation(const std::vector<uint8_t>& exif);

// What the stripping policies keep of an "eXIf" chunk: a TIFF structure that
// holds only its orientation, in the data's own byte order, so that an
// orientation-aware viewer still turns the picture; nothing when the
// orientation is normal or cannot be read. Camera, place and time go.
std::optional<std::vector<uint8_t>> OrientationOnlyExif(const std::vector<uint8_t>& exif);

}  // namespace tavlo
