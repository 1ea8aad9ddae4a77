#pragma once

// Helpers shared by the pixel codec tests: loading and saving in memory and
// reading held pixels back out of the image buffer.

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../png_file_builder.h"
#include "platform/memory_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo::testing {

inline std::unique_ptr<PngImage> LoadPng(const Bytes& file) {
    auto image = std::make_unique<PngImage>();
    MemoryReadStream stream(file);
    image->LoadFromStream(stream);
    return image;
}

inline Bytes SavePng(PngImage& image) {
    MemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

// The held value of the pixel at column x of PNG row y: a palette index for
// 1, 4 and 8 bits per pixel, 0xRRGGBB for truecolour.
inline uint32_t HeldPixel(const IhdrChunk& header, uint32_t x, uint32_t y) {
    const uint8_t* row = header.Bits + size_t(header.RowStride) * (header.Height - 1 - y);
    switch (header.BitmapInfo.Header.BitCount) {
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
        case 8: return row[x];
        default: return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    }
}

inline uint8_t HeldAlpha(const IhdrChunk& header, uint32_t x, uint32_t y) {
    return header.Alpha[size_t(header.Width) * y + x];
}

// Every held pixel and alpha value, row by row: what a load has to give back.
inline std::vector<uint32_t> HeldPicture(const PngImage& image) {
    std::vector<uint32_t> values;
    const IhdrChunk* header = image.Header();
    if (!header || !header->Bits) return values;
    for (uint32_t y = 0; y < header->Height; ++y) {
        for (uint32_t x = 0; x < header->Width; ++x) {
            values.push_back(HeldPixel(*header, x, y));
            if (header->Alpha) values.push_back(HeldAlpha(*header, x, y));
        }
    }
    return values;
}

// The concatenated data of every chunk with this name.
inline Bytes JoinedChunkData(const Bytes& png, const std::string& name) {
    Bytes joined;
    for (const RawChunk& chunk : SplitChunks(png)) {
        if (chunk.Name == name) joined.insert(joined.end(), chunk.Data.begin(), chunk.Data.end());
    }
    return joined;
}

// The filtered rows held by a saved file's image data.
inline Bytes InflatedImageData(const Bytes& png) {
    const Bytes compressed = JoinedChunkData(png, "IDAT");
    Bytes out(1 << 20);
    uLongf size = uLongf(out.size());
    if (uncompress(out.data(), &size, compressed.data(), uLong(compressed.size())) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

}  // namespace tavlo::testing
