#include "png/shrink/shrink_png.h"

#include "platform/memory_stream.h"

namespace tavlo {

ShrunkFile ShrinkPngFile(const std::vector<uint8_t>& file, const ShrinkOptions& options,
                         const Limits& limits) {
    MemoryReadStream stream(file);
    ShrunkFile shrunk;
    std::optional<RawPicture> picture = ReadRawPicture(stream, shrunk.Error, limits);
    if (picture) shrunk.Bytes = ShrinkPicture(*picture, options);
    return shrunk;
}

std::vector<uint8_t> ShrinkPicture(const RawPicture& picture, const ShrinkOptions&) {
    MemoryStream stream;
    RawEncoding encoding;
    encoding.Filters = kFilterNone | kFilterSub | kFilterUp | kFilterAverage | kFilterPaeth;
    WriteRawPicture(picture, encoding, stream);
    return stream.Bytes();
}

}  // namespace tavlo
