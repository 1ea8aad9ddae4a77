#pragma once

#include "png/shrink/sixteen_sets/filter_search.h"

namespace tavlo {

// Sets the held image up to write the automatic mode's file, the same way
// for the window's "Optimize" and for the automatic mode: strips the chunks
// that stripping does not keep, brings the image data before the last
// chunk, searches the sixteen filter sets (progress hears each trial) and
// leaves the image at the best of them, level 9 and no interlacing. Returns
// the chosen filter set.
FilterSet ApplyAutomaticModePlan(PngImage& image, const SearchProgress& progress = {});

}  // namespace tavlo
