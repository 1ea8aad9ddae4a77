#pragma once

// Builds small PNG files in memory for tests, and splits written ones back
// into their chunks.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "png/codec/crc.h"
#include "png/png_image.h"

namespace tavlo::testing {

using Bytes = std::vector<uint8_t>;

struct RawChunk {
    std::string Name;
    Bytes Data;
};

inline void AppendBigEndian32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

class PngFileBuilder {
  public:
    PngFileBuilder() : bytes_(PngSignature, PngSignature + 8) {}

    PngFileBuilder& Chunk(const std::string& name, const Bytes& data, bool correctCrc = true) {
        AppendBigEndian32(bytes_, uint32_t(data.size()));
        const auto* nameBytes = reinterpret_cast<const uint8_t*>(name.data());
        bytes_.insert(bytes_.end(), nameBytes, nameBytes + 4);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        uint32_t crc = ChunkCrc(nameBytes, data.data(), data.size());
        AppendBigEndian32(bytes_, correctCrc ? crc : ~crc);
        return *this;
    }

    PngFileBuilder& Ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                         uint8_t interlace = 0, uint8_t compression = 0) {
        Bytes data;
        AppendBigEndian32(data, width);
        AppendBigEndian32(data, height);
        data.insert(data.end(), {depth, colourType, compression, 0, interlace});
        return Chunk("IHDR", data);
    }

    // Image data chunk(s) holding the zlib stream of the given filtered rows.
    PngFileBuilder& Idat(const Bytes& filteredRows) { return Chunk("IDAT", Deflate(filteredRows)); }

    PngFileBuilder& Iend() { return Chunk("IEND", {}); }

    PngFileBuilder& Raw(const Bytes& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }

    const Bytes& Build() const { return bytes_; }

    static Bytes Deflate(const Bytes& data, int level = 6) {
        uLongf size = compressBound(uLong(data.size()));
        Bytes out(size);
        compress2(out.data(), &size, data.data(), uLong(data.size()), level);
        out.resize(size);
        return out;
    }

  private:
    Bytes bytes_;
};

// The chunks of a PNG byte stream (after the signature), in order.
inline std::vector<RawChunk> SplitChunks(const Bytes& png) {
    std::vector<RawChunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 |
                          uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (at + 12 + length > png.size()) break;
        RawChunk chunk;
        chunk.Name.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
        chunk.Data.assign(png.begin() + long(at + 8), png.begin() + long(at + 8 + length));
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

// The names of an image's chunks, in list order.
inline std::vector<std::string> ChunkNames(const PngImage& image) {
    std::vector<std::string> names;
    for (const auto& chunk : image.Chunks) names.push_back(chunk->Name);
    return names;
}

// The filtered rows of a 1 x 1 8-bit grey picture (filter None, grey 0x80).
inline const Bytes kTinyGreyRows = {0, 0x80};

}  // namespace tavlo::testing
