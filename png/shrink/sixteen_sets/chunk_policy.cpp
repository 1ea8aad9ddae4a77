#include "png/shrink/sixteen_sets/chunk_policy.h"

#include <utility>

#include "png/png_image.h"

namespace tavlo {

bool IsProtectedChunk(std::string_view name) {
    return name == "IHDR" || name == "IDAT" || name == "IEND" || name == "PLTE";
}

bool IsKeptByStripping(std::string_view name) {
    return IsProtectedChunk(name) || name == "tRNS";
}

void MoveImageDataBeforeLast(PngImage& image) {
    const int imageData = image.IndexOfChunk("IDAT");
    const size_t count = image.Chunks.size();
    if (imageData < 0 || count < 2) return;
    std::swap(image.Chunks[size_t(imageData)], image.Chunks[count - 2]);
}

}  // namespace tavlo
