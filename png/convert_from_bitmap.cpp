#include <cstdlib>

#include "platform/bitmap.h"
#include "png/ancillary_chunks.h"
#include "png/chunk_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

constexpr uint8_t kIhdrName[4] = {'I', 'H', 'D', 'R'};
constexpr uint8_t kPlteName[4] = {'P', 'L', 'T', 'E'};
constexpr uint8_t kIdatName[4] = {'I', 'D', 'A', 'T'};
constexpr uint8_t kIendName[4] = {'I', 'E', 'N', 'D'};

// Below 16 bits per pixel a bitmap indexes a colour table, which becomes the palette.
bool MakesPaletteImage(const Bitmap& bitmap) {
    return bitmap.BitsPerPixel() < 16;
}

}  // namespace

void PngImage::ConvertFromBitmap(const Bitmap& bitmap) {
    ErrorCode = NoError;
    const bool palette = MakesPaletteImage(bitmap);
    Clear();
    auto* header = static_cast<IhdrChunk*>(CreateChunk(*this, kIhdrName));
    auto* plte = palette ? static_cast<PlteChunk*>(CreateChunk(*this, kPlteName)) : nullptr;
    CreateChunk(*this, kIdatName);
    CreateChunk(*this, kIendName);
    // A picture we could not hold, or could not read back once saved as a PNG
    // file, is refused instead of being taken as an empty picture.
    if (!header->CopyBitmapPixels(bitmap)) ErrorCode = SizeExceedsRange;
    // Every entry the depth can address is written, used or not.
    if (plte) plte->EntryCount = 1u << bitmap.BitsPerPixel();
}

bool IhdrChunk::CopyBitmapPixels(const Bitmap& bitmap) {
    Width = uint32_t(bitmap.Width());
    Height = uint32_t(std::abs(bitmap.Height()));
    const bool palette = MakesPaletteImage(bitmap);
    BitDepth = palette ? uint8_t(bitmap.BitsPerPixel()) : 8;
    ColourType = palette ? 3 : 2;
    CompressionMethod = 0;
    FilterMethod = 0;
    InterlaceMethod = 0;
    if (Width > kMaxPngSide || Height > kMaxPngSide || !CreateImageBuffer()) return false;
    // The read-out asks for the held layout, bottom-up; a bitmap that cannot
    // give it leaves the zero-filled picture.
    bitmap.ReadPixels(BitmapInfo, Bits);
    return true;
}

}  // namespace tavlo
