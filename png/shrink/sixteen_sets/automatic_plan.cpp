#include "png/shrink/sixteen_sets/automatic_plan.h"

#include "png/png_image.h"
#include "png/shrink/sixteen_sets/automatic_levels.h"
#include "png/shrink/sixteen_sets/chunk_policy.h"

namespace tavlo {

FilterSet ApplyAutomaticModePlan(PngImage& image, const SearchProgress& progress) {
    RestoreChromaticities(image);
    StripChunks(image);
    PutInWritingOrder(image);
    TrialFilterSet(FilterSearch(image, progress), image);
    image.CompressionLevel = kAutomaticFinalLevel;
    image.InterlaceMethod = 0;
    return image.Filters;
}

}  // namespace tavlo
