#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "png/chunk.h"

namespace tavlo {

class ChunkWalker;
class Stream;

// The palette. Its colours live in the header's BitmapInfo entries, where the
// held picture needs them; the chunk only knows how many there are.
class PlteChunk : public Chunk {
  public:
    using Chunk::Chunk;
    // Entry i as 0x00RRGGBB, or 0 past the entry count.
    uint32_t PaletteEntry(uint32_t index) const;

    uint32_t EntryCount = 0;
};

// Gamma times 100000, big-endian in the chunk data.
class GamaChunk : public Chunk {
  public:
    explicit GamaChunk(PngImage* owner);
    // The stored value; 1 when the data is not exactly 4 bytes long.
    uint32_t Gamma() const;
    void SetGamma(uint32_t value);
};

class TrnsChunk : public Chunk {
  public:
    using Chunk::Chunk;

    // The chunk marks one colour, or exactly one palette entry.
    bool SingleTransparent = false;
    std::array<uint8_t, 256> AlphaTable{};
};

class TextChunk : public Chunk {
  public:
    using Chunk::Chunk;

    std::string Keyword;
    std::string Text;
};

class TimeChunk : public Chunk {
  public:
    using Chunk::Chunk;

    std::array<uint8_t, 2> Year{};  // as stored: big-endian
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
};

bool LoadPalette(Chunk& chunk, ChunkWalker& walker);
void SavePalette(Chunk& chunk, Stream& stream);
bool LoadGamma(Chunk& chunk, ChunkWalker& walker);
bool LoadTransparency(Chunk& chunk, ChunkWalker& walker);
void SaveTransparency(Chunk& chunk, Stream& stream);
bool LoadText(Chunk& chunk, ChunkWalker& walker);
void SaveText(Chunk& chunk, Stream& stream);
bool LoadTime(Chunk& chunk, ChunkWalker& walker);
void SaveTime(Chunk& chunk, Stream& stream);

}  // namespace tavlo
