#include "fuzz/picture_compare.h"

#include <cstring>

#include "png/ancillary_chunks.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

using ColourMap = std::array<uint8_t, 256>;

// What a held colour sample of `written` becomes once written and read back.
ColourMap RoundTripMap(const PngImage& written, const PngImage& readBack) {
    ColourMap map{};
    for (int v = 0; v < 256; ++v) map[v] = readBack.GammaTable[written.InverseGammaTable[v]];
    return map;
}

bool SameFormat(const IhdrChunk& a, const IhdrChunk& b) {
    const auto depth = [](uint8_t d) { return d == 2 ? 4 : d; };
    return a.Width == b.Width && a.Height == b.Height && a.ColourType == b.ColourType &&
           depth(a.BitDepth) == depth(b.BitDepth) && a.RowStride == b.RowStride &&
           (a.Alpha == nullptr) == (b.Alpha == nullptr);
}

bool SamePalette(const PngImage& written, const PngImage& readBack, const ColourMap& map) {
    const auto* a = static_cast<const PlteChunk*>(written.FindChunk("PLTE"));
    const auto* b = static_cast<const PlteChunk*>(readBack.FindChunk("PLTE"));
    if (!a || !b) return a == b;
    if (a->EntryCount != b->EntryCount) return false;
    const auto& ca = written.Header()->BitmapInfo.Colors;
    const auto& cb = readBack.Header()->BitmapInfo.Colors;
    for (uint32_t i = 0; i < a->EntryCount && i < 256; ++i) {
        if (map[ca[i].Red] != cb[i].Red || map[ca[i].Green] != cb[i].Green ||
            map[ca[i].Blue] != cb[i].Blue) {
            return false;
        }
    }
    return true;
}

// Compares the pixel bits of one row, leaving out the padding at its end.
bool SameIndexRow(const uint8_t* a, const uint8_t* b, uint64_t bits) {
    const size_t fullBytes = size_t(bits / 8);
    if (std::memcmp(a, b, fullBytes) != 0) return false;
    const unsigned restBits = unsigned(bits % 8);
    if (restBits == 0) return true;
    const auto mask = uint8_t(0xFF << (8 - restBits));
    return (a[fullBytes] & mask) == (b[fullBytes] & mask);
}

bool SameColourRow(const uint8_t* a, const uint8_t* b, uint32_t width, const ColourMap& map) {
    for (uint64_t i = 0; i < uint64_t(width) * 3; ++i) {
        if (map[a[i]] != b[i]) return false;
    }
    return true;
}

bool SamePixels(const IhdrChunk& a, const IhdrChunk& b, const ColourMap& map) {
    const uint16_t bitsPerPixel = a.BitmapInfo.Header.BitCount;
    for (uint32_t row = 0; row < a.Height; ++row) {
        const uint8_t* rowA = a.Bits + uint64_t(row) * a.RowStride;
        const uint8_t* rowB = b.Bits + uint64_t(row) * b.RowStride;
        const bool same = bitsPerPixel == 24
                              ? SameColourRow(rowA, rowB, a.Width, map)
                              : SameIndexRow(rowA, rowB, uint64_t(a.Width) * bitsPerPixel);
        if (!same) return false;
    }
    const uint64_t alphaBytes = uint64_t(a.Width) * a.Height;
    return !a.Alpha || alphaBytes == 0 || std::memcmp(a.Alpha, b.Alpha, size_t(alphaBytes)) == 0;
}

}  // namespace

bool HoldsWrittenPicture(const PngImage& written, const PngImage& readBack) {
    const IhdrChunk* a = written.Header();
    const IhdrChunk* b = readBack.Header();
    if (!a || !b || !SameFormat(*a, *b)) return false;
    const ColourMap map = RoundTripMap(written, readBack);
    // A grey picture shows through its grey levels, which the reader sets
    // over any palette that came before; a stray PLTE chunk is no part of it.
    const bool grey = a->ColourType == 0 || a->ColourType == 4;
    if (!grey && !SamePalette(written, readBack, map)) return false;
    if (a->Width == 0 || a->Height == 0) return true;
    return a->Bits && b->Bits && SamePixels(*a, *b, map);
}

}  // namespace tavlo
