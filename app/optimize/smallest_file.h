#pragma once

#include "app/optimize/filter_search.h"

namespace tavlo {

// The compression level the smallest file is written at.
inline constexpr uint8_t kSmallestFileLevel = 9;

// Sets the image up to write its smallest file, the same way for "Optimize"
// and for the automatic mode: strips the chunks that stripping does not keep,
// brings the image data before the last chunk, searches the filter sets
// (progress hears each trial) and leaves the image at the best of them,
// level 9 and no interlacing. Returns the chosen filter set.
FilterSet OptimizeForSmallestFile(PngImage& image, const SearchProgress& progress = {});

}  // namespace tavlo
