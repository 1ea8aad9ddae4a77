#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace tavlo {

class Chunk;
class ChunkWalker;
class PngImage;
class Stream;

enum ChunkKind : uint8_t {
    UnknownKind = 0,
    IhdrKind = 1,
    IendKind = 2,
    IdatKind = 3,
    PlteKind = 4,
    GamaKind = 5,
    TrnsKind = 6,
    TextKind = 7,
    TimeKind = 8,
};
constexpr int kChunkKindCount = 9;

using ChunkMaker = std::unique_ptr<Chunk> (*)(PngImage* owner);
using ChunkLoader = bool (*)(Chunk& chunk, ChunkWalker& walker);
using ChunkSaver = void (*)(Chunk& chunk, Stream& stream);

// What a kind is: its name, the object a chunk of it is held in, and the
// handlers that read and write it (the generic ReadChunk and WriteChunk
// where the kind needs nothing more).
struct ChunkKindEntry {
    std::string_view Name;
    ChunkMaker Make;
    ChunkLoader Load;
    ChunkSaver Save;
};

// Indexed by ChunkKind; UnknownKind's name is empty.
extern const ChunkKindEntry ChunkKinds[kChunkKindCount];

// The image data chunk is loaded and saved by the layer that holds the
// decoded picture (png/held), which hands its loader and saver over here as
// the program starts. Until then the chunk is read and written as it stands.
void SetImageDataHandlers(ChunkLoader load, ChunkSaver save);

// The kind of a chunk name, compared byte for byte (case matters).
ChunkKind ChunkKindOf(std::string_view name);

// The generic loader: reads the data and the stored CRC, through the walker
// that stands in the chunk.
bool ReadChunk(Chunk& chunk, ChunkWalker& walker);
// The generic saver: length, name, data and CRC.
void WriteChunk(Chunk& chunk, Stream& stream);

// Makes a chunk of the name's kind and puts it where it belongs in the
// image's list; null (and nothing changed) when the list already has the
// one chunk of that kind that a PNG file may have.
Chunk* CreateChunk(PngImage& image, const uint8_t name[4]);

}  // namespace tavlo
