#include "png/shrink/sixteen_sets/chunk_policy.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "png/png_image.h"
#include "png/shrink/exif_orientation.h"

namespace tavlo {

namespace {

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What the samples mean: an Adobe RGB picture without its profile shows as
// sRGB, a wide-range one without its levels as an ordinary one.
bool IsColourChunk(std::string_view name) {
    return IsOneOf(name, {"iCCP", "cICP", "sRGB", "cHRM", "mDCV", "cLLI"});
}

bool KeepOnlyOrientation(Chunk& chunk) {
    const std::vector<uint8_t> data(chunk.Data.begin(), chunk.Data.begin() + chunk.DataSize);
    const std::optional<std::vector<uint8_t>> orientation = OrientationOnlyExif(data);
    if (!orientation) return false;
    chunk.SetDataSize(uint32_t(orientation->size()));
    std::copy(orientation->begin(), orientation->end(), chunk.Data.begin());
    return true;
}

// Where a kept chunk stands in the file: the colour space and light level
// chunks must come before the palette and the image data, "eXIf" before the
// image data.
int PlaceOf(const std::string& name) {
    if (name == "IHDR") return 0;
    if (name == "PLTE") return 2;
    if (name == "tRNS") return 3;
    if (name == "IDAT") return 4;
    if (name == "IEND") return 5;
    return 1;
}

}  // namespace

bool IsProtectedChunk(std::string_view name) {
    return name == "IHDR" || name == "IDAT" || name == "IEND" || name == "PLTE";
}

bool StripChunk(Chunk& chunk, bool exifSeenBefore) {
    // Readers turn the picture by the first "eXIf" alone, and only one before
    // the image data: moved there, a later one would turn it.
    if (chunk.Name == "eXIf")
        return !exifSeenBefore && !chunk.FollowedImageData && KeepOnlyOrientation(chunk);
    // One that readers ignore where it stood would count, moved before the
    // palette: it goes rather than change the look.
    if (IsColourChunk(chunk.Name)) return !chunk.FollowedPaletteOrImageData;
    return IsProtectedChunk(chunk.Name) || chunk.Name == "tRNS";
}

void RestoreChromaticities(PngImage& image) {
    std::vector<uint8_t>& data = image.PassedOverChromaticities;
    if (data.empty()) return;
    auto chunk = std::make_unique<Chunk>(&image);
    chunk->Name = "cHRM";
    chunk->SetDataSize(uint32_t(data.size()));
    std::copy(data.begin(), data.end(), chunk->Data.begin());
    // It stood before the palette and the image data, and PNG has it there.
    image.Chunks.insert(image.Chunks.begin() + (image.HasHeader() ? 1 : 0), std::move(chunk));
    data.clear();
}

void PutInWritingOrder(PngImage& image) {
    std::stable_sort(image.Chunks.begin(), image.Chunks.end(), [](const auto& a, const auto& b) {
        return PlaceOf(a->Name) < PlaceOf(b->Name);
    });
}

void MoveImageDataBeforeLast(PngImage& image) {
    const int imageData = image.IndexOfChunk("IDAT");
    const size_t count = image.Chunks.size();
    if (imageData < 0 || count < 2) return;
    std::swap(image.Chunks[size_t(imageData)], image.Chunks[count - 2]);
}

}  // namespace tavlo
