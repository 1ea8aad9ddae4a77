// BMP reader under fuzzing: any byte string is read as a BMP file image by
// the platform bitmap and, when that works, converted to a PNG image and
// encoded at the settings of the input's last bytes, the road a BMP file
// takes in the window; and made into the picture the smallest-files mode
// takes, with the alpha the header names.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "app/rewrite/bitmap_picture.h"
#include "fuzz/bitmap_conversion.h"
#include "fuzz/encoder_settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/bitmap.h"
#include "platform/memory_stream.h"

namespace {

// The picture of a 16- or 32-bit bitmap has its size, and alpha only where
// a mask names it.
void CheckPictureOfBmp(tavlo::Bitmap bitmap) {
    const bool alphaNamed = bitmap.Masks().Alpha != 0;
    const uint32_t width = uint32_t(bitmap.Width());
    const uint32_t height = uint32_t(std::llabs(bitmap.Height()));
    const std::optional<tavlo::RawPicture> picture = tavlo::PictureOfBmp(std::move(bitmap));
    if (!picture) return;
    if (picture->Format.Width != width || picture->Format.Height != height)
        tavlo::fuzz::Fail("a %ux%u bitmap gave a %ux%u picture", width, height,
                          picture->Format.Width, picture->Format.Height);
    if (picture->Format.ColourType == 6 && !alphaNamed)
        tavlo::fuzz::Fail("alpha from a bitmap whose header names no alpha mask");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavlo::Bitmap bitmap;
    tavlo::MemoryReadStream input({data, size});
    if (!bitmap.LoadFromStream(input)) {
        if (!bitmap.Empty()) tavlo::fuzz::Fail("a failed read kept its pixels");
        return 0;
    }
    tavlo::fuzz::ConvertAndEncode(bitmap, tavlo::fuzz::EncoderSettingsFromTail(data, size));
    // Only packed pixels may carry alpha; for the others the picture would be
    // the conversion above once more, only slower on large run-length ones.
    if (bitmap.BitsPerPixel() == 16 || bitmap.BitsPerPixel() == 32)
        CheckPictureOfBmp(std::move(bitmap));
    return 0;
}
