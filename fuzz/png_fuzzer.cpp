// PNG reader under fuzzing: any byte string is loaded; a picture that loads
// cleanly is saved at two quite different encoder settings and read back,
// and each copy must hold the picture that was written (exactly the same
// pixels, colours mapped only by the gamma tables when a gAMA chunk has them).

#include <cstddef>
#include <cstdint>

#include "app/optimize/chunk_policy.h"
#include "fuzz/fuzz_support.h"
#include "platform/memory_stream.h"
#include "png/ihdr_chunk.h"
#include "png/picture_compare.h"
#include "png/png_image.h"

namespace {

using tavlo::MemoryReadStream;
using tavlo::MemoryStream;
using tavlo::PngImage;

struct EncoderSettings {
    tavlo::FilterSet Filters;
    uint8_t CompressionLevel;
    uint8_t InterlaceMethod;
    uint32_t IdatBufferSize;
};

// Every filter and a full deflate against two filters, stored blocks, Adam7
// and a tiny chunk size that cuts the data into many image data chunks.
constexpr EncoderSettings kSettings[] = {
    {tavlo::kFilterNone | tavlo::kFilterSub | tavlo::kFilterUp | tavlo::kFilterAverage |
         tavlo::kFilterPaeth,
     9, 0, 65535},
    {tavlo::kFilterUp | tavlo::kFilterPaeth, 0, 1, 97},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PngImage image;
    MemoryReadStream input({data, size});
    image.LoadFromStream(input);
    const tavlo::IhdrChunk* header = image.Header();
    if (image.ErrorCode != tavlo::NoError || !header) return 0;
    if (!tavlo::fuzz::SmallEnoughToEncode(uint64_t(header->RowStride) * header->Height)) return 0;

    // As the application does after a load, so that gAMA is written ahead
    // of the pixels and a reader applies it to them.
    tavlo::MoveImageDataBeforeLast(image);

    for (const EncoderSettings& settings : kSettings) {
        image.Filters = settings.Filters;
        image.CompressionLevel = settings.CompressionLevel;
        image.InterlaceMethod = settings.InterlaceMethod;
        image.IdatBufferSize = settings.IdatBufferSize;
        MemoryStream saved;
        image.SaveToStream(saved);

        PngImage reloaded;
        MemoryReadStream output(saved.Bytes());
        reloaded.LoadFromStream(output);
        if (reloaded.ErrorCode != tavlo::NoError) {
            tavlo::fuzz::Fail(
                "a saved picture does not load again (error %d, level %d, interlace %d)",
                int(reloaded.ErrorCode), int(settings.CompressionLevel),
                int(settings.InterlaceMethod));
        }
        if (!tavlo::HoldsWrittenPicture(image, reloaded)) {
            tavlo::fuzz::Fail("a saved picture reloads with other pixels (level %d, interlace %d)",
                              int(settings.CompressionLevel), int(settings.InterlaceMethod));
        }
    }
    return 0;
}
