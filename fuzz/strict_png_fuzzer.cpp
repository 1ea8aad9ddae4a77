// The strict reader of a file's own rows and what the automatic mode builds
// on it. Properties: a file it reads whole compares the same as itself, and
// written again from its raw picture (with settings from the input's last
// bytes) it compares the same as the original.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/encoder_settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/memory_stream.h"
#include "png/codec/raw_picture.h"
#include "png/codec/same_picture.h"

using tavlo::MemoryReadStream;
using tavlo::PictureMatch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        MemoryReadStream input({data, size});
        tavlo::RawRowReader reader(input);
        if (reader.Open() != tavlo::NoError) return 0;
        const tavlo::RawFormat& f = reader.Format();
        const uint64_t bytes = (uint64_t(f.Width) * tavlo::BitsPerPixel(f) + 7) / 8 * f.Height;
        if (!tavlo::fuzz::SmallEnoughToEncode(bytes)) return 0;
    }
    MemoryReadStream input({data, size});
    tavlo::PngErrorCode error = tavlo::NoError;
    const std::optional<tavlo::RawPicture> picture = tavlo::ReadRawPicture(input, error);
    if (!picture) return 0;

    MemoryReadStream first({data, size}), second({data, size});
    if (tavlo::ComparePictureFiles(first, second) != PictureMatch::Same) {
        tavlo::fuzz::Fail("an intact file does not compare the same as itself");
    }
    const tavlo::fuzz::EncoderSettings settings = tavlo::fuzz::EncoderSettingsFromTail(data, size);
    tavlo::RawEncoding encoding;
    encoding.Filters = settings.Filters;
    encoding.Level = settings.CompressionLevel;
    encoding.InterlaceMethod = settings.InterlaceMethod;
    encoding.ChunkSize = settings.IdatBufferSize;
    tavlo::MemoryStream written;
    tavlo::WriteRawPicture(*picture, encoding, written);
    MemoryReadStream original({data, size}), again(written.Bytes());
    const PictureMatch match = tavlo::ComparePictureFiles(original, again);
    if (match != PictureMatch::Same) {
        tavlo::fuzz::Fail("written again at %s, the picture compares as %d",
                          settings.Description().c_str(), int(match));
    }
    return 0;
}
