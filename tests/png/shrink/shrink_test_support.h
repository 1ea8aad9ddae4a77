#pragma once

// Pictures made in code for the shrinking tests, and the one check they all
// end in: the same colours and alpha at full precision.

#include <functional>
#include <optional>
#include <vector>

#include "platform/memory_stream.h"
#include "png/codec/raw_picture.h"
#include "png/codec/same_picture.h"
#include "png/codec/samples.h"

namespace tavlo::testing {

// A picture of the given format whose sample s of pixel (x, y) is sample(x, y, s).
inline RawPicture MakePicture(uint32_t width, uint32_t height, uint8_t colourType, uint8_t depth,
                              const std::function<uint32_t(uint32_t, uint32_t, uint32_t)>& sample) {
    RawPicture picture;
    picture.Format = {width, height, depth, colourType, 0, {}, {}};
    picture.Rows.assign(picture.RowBytes() * height, 0);
    const uint32_t samples = BitsPerPixel(picture.Format) / depth;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t s = 0; s < samples; ++s)
                PutSample(picture.Row(y), uint64_t(x) * samples + s, depth, sample(x, y, s));
        }
    }
    return picture;
}

inline std::vector<uint8_t> FileOf(const RawPicture& picture) {
    MemoryStream stream;
    RawEncoding encoding;
    encoding.Filters = 1;  // None: written plainly, the file stays easy to beat
    encoding.Level = 0;
    encoding.InterlaceMethod = picture.Format.InterlaceMethod;
    WriteRawPicture(picture, encoding, stream);
    return stream.Bytes();
}

inline PictureMatch Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    MemoryReadStream first(a), second(b);
    return ComparePictureFiles(first, second);
}

}  // namespace tavlo::testing
