#pragma once

// What the application does with a GIF or BMP picture once it is a bitmap:
// turn it into a PNG image and encode it. Shared by the GIF and BMP targets.

#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/bitmap.h"
#include "platform/memory_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo::fuzz {

inline void ConvertAndEncode(const Bitmap& bitmap) {
    PngImage image;
    image.ConvertFromBitmap(bitmap);
    const IhdrChunk* header = image.Header();
    if (image.ErrorCode != NoError || !header) {
        Fail("a %dx%d bitmap of %d bits did not convert (error %d)", bitmap.Width(),
             bitmap.Height(), bitmap.BitsPerPixel(), int(image.ErrorCode));
    }
    const uint32_t rows = uint32_t(std::abs(int64_t(bitmap.Height())));
    if (header->Width != uint32_t(bitmap.Width()) || header->Height != rows) {
        Fail("a %dx%d bitmap converted to %ux%u", bitmap.Width(), bitmap.Height(), header->Width,
             header->Height);
    }
    if (!SmallEnoughToEncode(uint64_t(header->RowStride) * header->Height)) return;
    image.CompressionLevel = 1;
    image.Filters = kFilterSub | kFilterPaeth;
    CountingStream sink;
    image.SaveToStream(sink);
}

}  // namespace tavlo::fuzz
