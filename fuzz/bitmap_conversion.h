#pragma once

// What the application does with a GIF or BMP picture once it is a bitmap:
// turn it into a PNG image and save it, here at settings the input gives. The
// saved file must read back as the picture that was converted. Shared by the
// GIF and BMP targets.

#include <cstdint>
#include <cstdlib>

#include "fuzz/encoder_settings.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_compare.h"
#include "platform/bitmap.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo::fuzz {

inline void ConvertAndEncode(const Bitmap& bitmap, const EncoderSettings& settings) {
    PngImage image;
    image.ConvertFromBitmap(bitmap);
    const IhdrChunk* header = image.Header();
    // Wider or taller than a PNG header here allows: refused, since the saved
    // file could never be read back.
    const uint32_t rows = uint32_t(std::abs(int64_t(bitmap.Height())));
    if (uint32_t(bitmap.Width()) > kMaxPngSide || rows > kMaxPngSide) {
        if (image.ErrorCode != SizeExceedsRange)
            Fail("a %dx%d bitmap was not refused", bitmap.Width(), bitmap.Height());
        return;
    }
    if (image.ErrorCode != NoError || !header) {
        Fail("a %dx%d bitmap of %d bits did not convert (error %d)", bitmap.Width(),
             bitmap.Height(), bitmap.BitsPerPixel(), int(image.ErrorCode));
    }
    if (header->Width != uint32_t(bitmap.Width()) || header->Height != rows) {
        Fail("a %dx%d bitmap converted to %ux%u", bitmap.Width(), bitmap.Height(), header->Width,
             header->Height);
    }
    if (!header->Bits)
        Fail("a %dx%d bitmap converted without pixels", bitmap.Width(), bitmap.Height());
    if (!SmallEnoughToEncode(uint64_t(header->RowStride) * header->Height)) return;
    PngImage reloaded;
    SaveAndReload(image, settings, reloaded);
    if (reloaded.ErrorCode != NoError) {
        Fail("a %dx%d picture of %d bits, converted and saved, does not load again (error %d; %s)",
             bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel(), int(reloaded.ErrorCode),
             settings.Description().c_str());
    }
    if (!HoldsWrittenPicture(image, reloaded)) {
        Fail("a %dx%d picture of %d bits, converted and saved, reloads with other pixels (%s)",
             bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel(),
             settings.Description().c_str());
    }
}

}  // namespace tavlo::fuzz
