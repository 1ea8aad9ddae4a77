#include "png/shrink/sixteen_sets/automatic_plan.h"

#include "png/png_image.h"
#include "png/shrink/sixteen_sets/automatic_levels.h"
#include "png/shrink/sixteen_sets/chunk_policy.h"

namespace tavlo {

FilterSet ApplyAutomaticModePlan(PngImage& image, const SearchProgress& progress) {
    StripChunks(image);
    // After a PNG load the loader left "tRNS" behind the image data; written
    // there, no reader would apply it.
    MoveImageDataBeforeLast(image);
    TrialFilterSet(FilterSearch(image, progress), image);
    image.CompressionLevel = kAutomaticFinalLevel;
    image.InterlaceMethod = 0;
    return image.Filters;
}

}  // namespace tavlo
