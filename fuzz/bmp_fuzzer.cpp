// BMP reader under fuzzing: any byte string is read as a BMP file image by
// the platform bitmap and, when that works, converted to a PNG image and
// encoded at the settings of the input's last bytes, the road a BMP file
// takes in the application.

#include <cstddef>
#include <cstdint>

#include "fuzz/bitmap_conversion.h"
#include "fuzz/encoder_settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/bitmap.h"
#include "platform/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavlo::Bitmap bitmap;
    tavlo::MemoryReadStream input({data, size});
    if (!bitmap.LoadFromStream(input)) {
        if (!bitmap.Empty()) tavlo::fuzz::Fail("a failed read kept its pixels");
        return 0;
    }
    tavlo::fuzz::ConvertAndEncode(bitmap, tavlo::fuzz::EncoderSettingsFromTail(data, size));
    return 0;
}
