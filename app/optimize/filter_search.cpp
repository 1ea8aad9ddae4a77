#include "app/optimize/filter_search.h"

#include <algorithm>

#include "platform/memory_stream.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

bool IsKeptChunk(const std::string& name) {
    return name == "IHDR" || name == "IDAT" || name == "IEND" || name == "PLTE";
}

}  // namespace

void StripChunks(PngImage& image) {
    std::erase_if(image.Chunks, [](const auto& chunk) { return !IsKeptChunk(chunk->Name); });
}

void TrialFilterSet(int index, PngImage& image) {
    FilterSet filters = 0;
    if (index & 1) filters |= kFilterUp;
    if (index & 2) filters |= kFilterSub;
    if (index & 4) filters |= kFilterAverage;
    if (index & 8) filters |= kFilterPaeth;
    image.Filters = filters;
}

int PlainFilterSearch(PngImage& image, const SearchProgress& progress) {
    uint32_t bestSize = 0x7FFFFFFF;
    int bestIndex = 0;
    image.CompressionLevel = 1;
    image.InterlaceMethod = 0;
    for (int index = 0; index < kTrialCount; ++index) {
        TrialFilterSet(index, image);
        CountingStream stream;
        image.SaveToStream(stream);
        const auto size = uint32_t(std::min<uint64_t>(stream.Size(), 0xFFFFFFFF));
        if (size < bestSize) {
            bestSize = size;
            bestIndex = index;
        }
        if (progress) progress(index);
    }
    return bestIndex;
}

int FilterSearch(PngImage& image, const SearchProgress& progress) {
    return PlainFilterSearch(image, progress);
}

}  // namespace tavlo
