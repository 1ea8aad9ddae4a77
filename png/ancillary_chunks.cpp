#include "png/ancillary_chunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/big_endian.h"
#include "png/chunk_stream.h"
#include "png/codec/chunk_walker.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

IhdrChunk& HeaderOf(const Chunk& chunk) {
    return static_cast<IhdrChunk&>(*chunk.Owner->Header());
}

long double Power(long double x, long double y) {
    if (y == 0) return 1;
    if (x == 0) return 0;
    return std::exp(y * std::log(x));
}

}  // namespace

uint32_t PlteChunk::PaletteEntry(uint32_t index) const {
    if (index >= EntryCount || index > 255) return 0;
    const RgbQuad& c = HeaderOf(*this).BitmapInfo.Colors[index];
    return uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
}

GamaChunk::GamaChunk(PngImage* owner) : Chunk(owner) {
    SetGamma(1);
}

uint32_t GamaChunk::Gamma() const {
    if (DataSize != 4) return 1;
    return ReadBigEndian32(Data.data());
}

void GamaChunk::SetGamma(uint32_t value) {
    if (DataSize != 4) SetDataSize(4);
    PutBigEndian32(Data.data(), value);
}

bool LoadPalette(Chunk& chunk, ChunkWalker& walker) {
    const uint32_t length = walker.Length();
    if (!ReadChunk(chunk, walker)) return false;
    PngImage& image = *chunk.Owner;
    if (length % 3 != 0 || length / 3 > 256) {
        image.ErrorCode = InvalidPalette;
        return false;
    }
    auto& palette = static_cast<PlteChunk&>(chunk);
    palette.EntryCount = length / 3;
    auto& colors = HeaderOf(chunk).BitmapInfo.Colors;
    const uint8_t* rgb = chunk.Data.data();
    for (uint32_t i = 0; i < palette.EntryCount; ++i, rgb += 3) {
        colors[i] = {image.GammaTable[rgb[2]], image.GammaTable[rgb[1]], image.GammaTable[rgb[0]],
                     0};
    }
    return true;
}

void SavePalette(Chunk& chunk, Stream& stream) {
    auto& palette = static_cast<PlteChunk&>(chunk);
    const PngImage& image = *chunk.Owner;
    const auto& colors = HeaderOf(chunk).BitmapInfo.Colors;
    const uint32_t count = std::min<uint32_t>(palette.EntryCount, 256);
    chunk.SetDataSize(3 * count);
    uint8_t* rgb = chunk.Data.data();
    for (uint32_t i = 0; i < count; ++i, rgb += 3) {
        rgb[0] = image.InverseGammaTable[colors[i].Red];
        rgb[1] = image.InverseGammaTable[colors[i].Green];
        rgb[2] = image.InverseGammaTable[colors[i].Blue];
    }
    WriteChunk(chunk, stream);
}

// A gamma chunk whose data is not 4 bytes long is damaged; reading it as
// gamma 1 would turn every sample below 255 black, so it changes nothing and
// its bytes are written back as read.
bool LoadGamma(Chunk& chunk, ChunkWalker& walker) {
    if (!ReadChunk(chunk, walker)) return false;
    if (chunk.DataSize != 4) return true;
    const uint32_t g = static_cast<GamaChunk&>(chunk).Gamma();
    if (g == 0) return true;
    PngImage& image = *chunk.Owner;
    const long double exponent = 1.0L / ((g / 100000.0L) * 2.2L);
    for (int i = 0; i < 256; ++i) {
        // nearbyint rounds half to even in the default rounding mode.
        auto v = uint8_t(std::nearbyint(Power(i / 255.0L, exponent) * 255.0L));
        image.GammaTable[i] = v;
        image.InverseGammaTable[v] = uint8_t(i);
    }
    return true;
}

bool LoadTransparency(Chunk& chunk, ChunkWalker& walker) {
    const uint32_t length = walker.Length();
    if (!ReadChunk(chunk, walker)) return false;
    if (length > 256) {
        chunk.Owner->ErrorCode = InvalidPalette;
        return false;
    }
    auto& transparency = static_cast<TrnsChunk&>(chunk);
    transparency.AlphaTable.fill(255);
    std::memcpy(transparency.AlphaTable.data(), chunk.Data.data(), length);
    const IhdrChunk& header = HeaderOf(chunk);
    if (header.ColourType == 0 || header.ColourType == 2) {
        transparency.SingleTransparent = true;
    } else if (header.ColourType == 3) {
        auto begin = transparency.AlphaTable.begin();
        transparency.SingleTransparent =
            std::count_if(begin, begin + length, [](uint8_t a) { return a != 255; }) == 1;
    }
    return true;
}

void SaveTransparency(Chunk& chunk, Stream& stream) {
    if (chunk.DataSize <= 256) {
        const auto& table = static_cast<TrnsChunk&>(chunk).AlphaTable;
        std::memcpy(chunk.Data.data(), table.data(), chunk.DataSize);
    }
    WriteChunk(chunk, stream);
}

bool LoadText(Chunk& chunk, ChunkWalker& walker) {
    const uint32_t length = walker.Length();
    if (!ReadChunk(chunk, walker)) return false;
    if (length < 3) return true;
    auto& text = static_cast<TextChunk&>(chunk);
    const char* data = reinterpret_cast<const char*>(chunk.Data.data());
    const size_t keywordLength = strnlen(data, length);
    text.Keyword.assign(data, keywordLength);
    if (keywordLength + 1 < length)
        text.Text.assign(data + keywordLength + 1, length - keywordLength - 1);
    return true;
}

void SaveText(Chunk& chunk, Stream& stream) {
    const auto& text = static_cast<TextChunk&>(chunk);
    chunk.SetDataSize(uint32_t(text.Keyword.size() + 1 + text.Text.size()));
    std::fill(chunk.Data.begin(), chunk.Data.end(), 0);
    std::memcpy(chunk.Data.data(), text.Keyword.data(), text.Keyword.size());
    std::memcpy(chunk.Data.data() + text.Keyword.size() + 1, text.Text.data(), text.Text.size());
    WriteChunk(chunk, stream);
}

bool LoadTime(Chunk& chunk, ChunkWalker& walker) {
    const uint32_t length = walker.Length();
    if (!ReadChunk(chunk, walker)) return false;
    if (length != 7) return true;
    auto& time = static_cast<TimeChunk&>(chunk);
    const uint8_t* data = chunk.Data.data();
    time.Year = {data[0], data[1]};
    time.Month = data[2];
    time.Day = data[3];
    time.Hour = data[4];
    time.Minute = data[5];
    time.Second = data[6];
    return true;
}

void SaveTime(Chunk& chunk, Stream& stream) {
    const auto& time = static_cast<TimeChunk&>(chunk);
    chunk.SetDataSize(7);
    const uint8_t fields[7] = {time.Year[0], time.Year[1], time.Month, time.Day,
                               time.Hour,    time.Minute,  time.Second};
    std::memcpy(chunk.Data.data(), fields, 7);
    WriteChunk(chunk, stream);
}

}  // namespace tavlo
