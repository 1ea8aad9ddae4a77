#pragma once

#include "png/shrink/sixteen_sets/filter_search.h"

namespace tavlo {

// Sets the held image up to write the automatic mode's file, the same way
// for the window's "Optimize" and for the automatic mode: puts back the
// "cHRM" the load passed over, strips the chunks (chunk_policy.h), puts the ones kept in an order
// PNG allows, searches the sixteen filter sets (progress hears each trial) and leaves the image at
// the best of them, level 9 and no interlacing. Returns the chosen filter set.
FilterSet ApplyAutomaticModePlan(PngImage& image, const SearchProgress& progress = {});

}  // namespace tavlo
