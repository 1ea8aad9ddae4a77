#include "png/chunk_stream.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/stream.h"
#include "png/ancillary_chunks.h"
#include "png/codec/chunk_walker.h"
#include "png/codec/raw_picture.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

template <class Kind>
std::unique_ptr<Chunk> MakeChunk(PngImage* owner) {
    return std::make_unique<Kind>(owner);
}

// Where CreateChunk puts a chunk of this kind; -1 when the kind may not be added.
int PlacementOf(ChunkKind kind, const PngImage& image) {
    const int count = int(image.Chunks.size());
    // A file may hold any number of text, time and unknown chunks, so their
    // place must not cost a pass over the list each (a small file of empty
    // chunks would take hours). "IEND" only ever stands last: it is added at
    // the end and every other chunk goes before it. So the last chunk says it.
    if (kind == UnknownKind || kind == TextKind || kind == TimeKind)
        return count > 0 && image.Chunks.back()->Name == "IEND" ? count - 1 : count;
    const int plte = image.IndexOfChunk("PLTE");
    const int idat = image.IndexOfChunk("IDAT");
    const int gama = image.IndexOfChunk("gAMA");
    const int ihdrOrStart = image.HasHeader() ? 1 : 0;
    // PNG wants these before the palette. Read before it, they keep their
    // order: neither the palette nor "gAMA" goes in front of them.
    const auto afterEarlyChunks = [&] {
        int after = ihdrOrStart;
        for (int i = 0; i < count; ++i) {
            const std::string& name = image.Chunks[size_t(i)]->Name;
            for (const char* early :
                 {"cHRM", "gAMA", "iCCP", "sBIT", "sRGB", "cICP", "mDCV", "cLLI"}) {
                if (name == early) after = i + 1;
            }
        }
        return after;
    };
    switch (kind) {
        case IhdrKind: return image.HasHeader() ? -1 : 0;
        case IendKind: return count > 0 && image.Chunks.back()->Name == "IEND" ? -1 : count;
        case IdatKind:
            if (idat >= 0) return -1;
            return plte >= 0 ? plte + 1 : ihdrOrStart;
        case PlteKind:
            if (plte >= 0) return -1;
            return idat >= 0 ? idat : afterEarlyChunks();
        case GamaKind:
            if (gama >= 0) return -1;
            if (plte >= 0) return plte + 1;
            return idat >= 0 ? idat + 1 : afterEarlyChunks();
        case TrnsKind:
            if (image.IndexOfChunk("tRNS") >= 0) return -1;
            if (gama >= 0 || plte >= 0) return std::max(gama, plte) + 1;
            return idat >= 0 ? idat + 1 : ihdrOrStart;
        default: return count;
    }
}

ChunkLoader imageDataLoader = ReadChunk;
ChunkSaver imageDataSaver = WriteChunk;

bool LoadImageData(Chunk& chunk, ChunkWalker& walker) {
    return imageDataLoader(chunk, walker);
}

void SaveImageData(Chunk& chunk, Stream& stream) {
    imageDataSaver(chunk, stream);
}

}  // namespace

void SetImageDataHandlers(ChunkLoader load, ChunkSaver save) {
    imageDataLoader = load;
    imageDataSaver = save;
}

const ChunkKindEntry ChunkKinds[kChunkKindCount] = {
    {"", MakeChunk<Chunk>, ReadChunk, WriteChunk},
    {"IHDR", MakeChunk<IhdrChunk>, LoadHeader, SaveHeader},
    {"IEND", MakeChunk<Chunk>, ReadChunk, WriteChunk},
    {"IDAT", MakeChunk<IdatChunk>, LoadImageData, SaveImageData},
    {"PLTE", MakeChunk<PlteChunk>, LoadPalette, SavePalette},
    {"gAMA", MakeChunk<GamaChunk>, LoadGamma, WriteChunk},
    {"tRNS", MakeChunk<TrnsChunk>, LoadTransparency, SaveTransparency},
    {"tEXt", MakeChunk<TextChunk>, LoadText, SaveText},
    {"tIME", MakeChunk<TimeChunk>, LoadTime, SaveTime},
};

ChunkKind ChunkKindOf(std::string_view name) {
    for (int kind = kChunkKindCount - 1; kind >= 1; --kind) {
        if (name == ChunkKinds[kind].Name) return ChunkKind(kind);
    }
    return UnknownKind;
}

bool ReadChunk(Chunk& chunk, ChunkWalker& walker) {
    PngImage& image = *chunk.Owner;
    // A damaged length must never make us reserve memory the file cannot fill.
    if (!walker.DataFits()) {
        image.ErrorCode = UnexpectedEndOfImage;
        return false;
    }
    try {
        chunk.SetDataSize(walker.Length());
    } catch (const std::bad_alloc&) {
        image.ErrorCode = UnexpectedEndOfImage;
        return false;
    }
    const PngErrorCode fault = walker.ReadData(chunk.Data.data());
    if (fault == NoError) return true;
    image.ErrorCode = fault;
    return false;
}

void WriteChunk(Chunk& chunk, Stream& stream) {
    uint8_t name[4] = {};
    for (size_t i = 0; i < 4 && i < chunk.Name.size(); ++i) name[i] = uint8_t(chunk.Name[i]);
    WriteChunk(stream, name, chunk.Data.data(), chunk.DataSize);
}

Chunk* CreateChunk(PngImage& image, const uint8_t name[4]) {
    const std::string_view nameText = ChunkNameOf(name);
    const ChunkKind kind = ChunkKindOf(nameText);
    const int index = PlacementOf(kind, image);
    if (index < 0) return nullptr;
    std::unique_ptr<Chunk> chunk = ChunkKinds[kind].Make(&image);
    chunk->Name = std::string(nameText);
    Chunk* created = chunk.get();
    image.Chunks.insert(image.Chunks.begin() + index, std::move(chunk));
    return created;
}

}  // namespace tavlo
