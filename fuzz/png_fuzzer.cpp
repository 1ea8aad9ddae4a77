// PNG reader under fuzzing: any byte string is loaded; a picture that loads
// cleanly is saved at two quite different encoder settings and read back,
// and both copies must hold exactly the pixels of the first load.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/memory_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace {

using tavlo::IhdrChunk;
using tavlo::MemoryReadStream;
using tavlo::MemoryStream;
using tavlo::PngImage;

struct EncoderSettings {
    tavlo::FilterSet Filters;
    uint8_t CompressionLevel;
    uint8_t InterlaceMethod;
    uint32_t IdatBufferSize;
};

// Every filter and a full deflate against no filtering choice, stored blocks,
// Adam7 and a tiny chunk size that cuts the data into many image data chunks.
constexpr EncoderSettings kSettings[] = {
    {tavlo::kFilterNone | tavlo::kFilterSub | tavlo::kFilterUp | tavlo::kFilterAverage | tavlo::kFilterPaeth, 9, 0,
     65535},
    {tavlo::kFilterUp | tavlo::kFilterPaeth, 0, 1, 97},
};

bool SamePixels(const IhdrChunk& a, const IhdrChunk& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.RowStride != b.RowStride) return false;
    if (a.BitmapInfo.Header.BitCount != b.BitmapInfo.Header.BitCount) return false;
    const size_t sectionBytes = size_t(a.RowStride) * a.Height;
    if ((a.Bits == nullptr) != (b.Bits == nullptr) || (a.Alpha == nullptr) != (b.Alpha == nullptr)) return false;
    if (a.Bits && std::memcmp(a.Bits, b.Bits, sectionBytes) != 0) return false;
    if (a.Alpha && std::memcmp(a.Alpha, b.Alpha, size_t(a.Width) * a.Height) != 0) return false;
    if (a.HasPalette && a.BitmapInfo.Colors != b.BitmapInfo.Colors) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PngImage image;
    MemoryReadStream input({data, size});
    image.LoadFromStream(input);
    const IhdrChunk* header = image.Header();
    if (image.ErrorCode != tavlo::NoError || !header) return 0;
    if (!tavlo::fuzz::SmallEnoughToEncode(uint64_t(header->RowStride) * header->Height)) return 0;

    // The gamma tables are not inverse to each other for every gamma value,
    // so the pixels survive a save only without them; drop the chunk.
    const int gamma = image.IndexOfChunk("gAMA");
    if (gamma >= 0) image.Chunks.erase(image.Chunks.begin() + gamma);
    for (int i = 0; i < 256; ++i) image.GammaTable[i] = image.InverseGammaTable[i] = uint8_t(i);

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
        if (reloaded.ErrorCode != tavlo::NoError || !reloaded.Header()) {
            tavlo::fuzz::Fail("a saved picture does not load again (error %d)", int(reloaded.ErrorCode));
        }
        if (!SamePixels(*image.Header(), *reloaded.Header())) {
            tavlo::fuzz::Fail("a saved picture reloads with other pixels (level %d, interlace %d)",
                              int(settings.CompressionLevel), int(settings.InterlaceMethod));
        }
    }
    return 0;
}
