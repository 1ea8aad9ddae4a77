#include "app/optimize/smallest_file.h"

#include "app/optimize/chunk_policy.h"
#include "png/png_image.h"

namespace tavlo {

FilterSet OptimizeForSmallestFile(PngImage& image, const SearchProgress& progress) {
    StripChunks(image);
    // After a PNG load the loader left "tRNS" behind the image data; written
    // there, no reader would apply it.
    MoveImageDataBeforeLast(image);
    TrialFilterSet(FilterSearch(image, progress), image);
    image.CompressionLevel = kSmallestFileLevel;
    image.InterlaceMethod = 0;
    return image.Filters;
}

}  // namespace tavlo
