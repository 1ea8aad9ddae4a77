#pragma once

#include <functional>

#include "png/png_image.h"

namespace tavlo {

// Trial index 0..15 -> filter set: bit 0 Up, bit 1 Sub, bit 2 Average,
// bit 3 Paeth (the order of the filter check boxes); None is never added.
constexpr int kTrialCount = 16;

// Strips every chunk (chunk_policy.h), keeping the order of those that stay.
void StripChunks(PngImage& image);
// The filter set of a trial index.
FilterSet TrialFilters(int index);
// Sets the image's filters to those of a trial index.
void TrialFilterSet(int index, PngImage& image);

// Called once for each index 0..15 in order: index k once k + 1 trials are
// measured, whichever trials they were.
using SearchProgress = std::function<void(int index)>;

// The trial index whose filter set gives the fewest bytes at compression
// level 1 without interlacing; the lowest index wins a tie. The image keeps
// its chunks and its encoder settings; the caller sets what it chooses.
int FilterSearch(PngImage& image, const SearchProgress& progress = {});

// The same answer by sixteen complete encodings: the reference the fast
// search is held to.
int PlainFilterSearch(PngImage& image, const SearchProgress& progress = {});

}  // namespace tavlo
