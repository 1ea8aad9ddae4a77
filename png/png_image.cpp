/*
 * Holds a PNG picture as its list of chunks, and drives loading and saving through each chunk
 * kind's Load and Save procedures. LoadFromStream walks the file with a forgiving ChunkWalker and
 * requires the header first. It keeps the first image data chunk but passes over later ones, and
 * keeps no "cHRM", though it may set the first one's data aside. LoadFromStrictRead makes the
 * strict rows visible to the image data loader for one load only. Clear resets the gamma tables to
 * identity and drops the chunks, leaving the settings and limits as they are.
 */
#include "png/png_image.h"

#include "platform/file_stream.h"
#include "platform/memory_stream.h"
#include "platform/resources.h"
#include "png/ancillary_chunks.h"
#include "png/chunk_stream.h"
#include "png/codec/chunk_walker.h"
#include "png/ihdr_chunk.h"

namespace tavlo {

PngImage::PngImage() = default;

PngImage::~PngImage() {
    Clear();
}

void PngImage::Clear() {
    // Identity tables, so GammaChangesColours is false until a loader changes them.
    for (int i = 0; i < 256; ++i) GammaTable[i] = InverseGammaTable[i] = uint8_t(i);
    for (auto& chunk : Chunks) chunk.reset();
    Chunks.clear();
    PassedOverChromaticities.clear();
}

bool PngImage::HasHeader() const {
    return !Chunks.empty() && Chunks.front()->Name == "IHDR";
}

// Example: if GammaTable[10] is 12 and InverseGammaTable[12] is 11, level 10 comes back as 11 and
// this gives true.
bool PngImage::GammaChangesColours() const {
    for (int v = 0; v < 256; ++v) {
        if (InverseGammaTable[GammaTable[v]] != v) return true;
    }
    return false;
}

IhdrChunk* PngImage::Header() const {
    return HasHeader() ? static_cast<IhdrChunk*>(Chunks.front().get()) : nullptr;
}

int PngImage::IndexOfChunk(std::string_view name) const {
    for (size_t i = 0; i < Chunks.size(); ++i) {
        if (Chunks[i]->Name == name) return int(i);
    }
    return -1;
}

Chunk* PngImage::FindChunk(std::string_view name) const {
    int index = IndexOfChunk(name);
    return index < 0 ? nullptr : Chunks[size_t(index)].get();
}

uint32_t PngImage::Width() const {
    return HasHeader() ? Header()->Width : 0;
}

uint32_t PngImage::Height() const {
    return HasHeader() ? Header()->Height : 0;
}

void PngImage::RowGeometry(uint32_t& rowBytes, uint32_t& bytesPerPixel) const {
    // Both are zero when there is no header.
    rowBytes = bytesPerPixel = 0;
    const IhdrChunk* header = Header();
    if (!header) return;
    rowBytes = uint32_t(header->Pixels().RowBytes(header->Width));
    bytesPerPixel = header->Pixels().FilterDistance();
}

int PngImage::TransparencyKind() const {
    const IhdrChunk* header = Header();
    if (!header) return 0;
    const Chunk* transparency = FindChunk("tRNS");
    switch (header->ColourType) {
        case 0:
        case 2: return transparency ? 1 : 0;
        case 3:
            if (!transparency) return 0;
            // A palette picture whose transparency chunk has a single transparent entry counts as
            // one transparent colour; otherwise it has alpha per entry.
            return static_cast<const TrnsChunk*>(transparency)->SingleTransparent ? 1 : 2;
        case 4:
        case 6: return 2;
        default: return 0;
    }
}

void PngImage::PassOverChromaticities(ChunkWalker& walker, bool inPlace) {
    // Read, it ends where passing over would have ended; only whole, intact
    // chromaticities of their one valid size are set aside.
    constexpr uint32_t kChromaticitiesSize = 32;
    // A "cHRM" after the palette or image data, of a length other than 32, or whose data does not
    // fit is only skipped.
    if (!inPlace || walker.Length() != kChromaticitiesSize || !walker.DataFits()) {
        walker.SkipChunk();
        return;
    }
    std::vector<uint8_t> data;
    // A failed read leaves the data empty, as Clear left it at the start of the load.
    if (walker.ReadData(data) == NoError) PassedOverChromaticities = std::move(data);
}

bool PngImage::LoadFromStream(Stream& stream) {
    ErrorCode = NoError;
    Clear();
    ChunkWalker walker(stream, Leniency::Forgiving, Limits, StrictCrc);
    if (walker.ReadSignature() != NoError) {
        ErrorCode = InvalidHeader;
        return false;
    }
    bool imageDataSeen = false, paletteSeen = false, chromaticitiesSeen = false;
    for (uint32_t chunksRead = 0;; ++chunksRead) {
        // Checked before each read. Example: with a ChunkCount of 3, a file whose third chunk is
        // not IEND fails here instead of reading a fourth.
        if (chunksRead == Limits.ChunkCount) {
            ErrorCode = SizeExceedsRange;
            return false;
        }
        if (walker.NextChunk() != NoError) {
            ErrorCode = UnexpectedEndOfImage;
            // A file cut off after its header and image data still counts as loaded, with
            // ErrorCode kept as UnexpectedEndOfImage.
            return HasHeader() && FindChunk("IDAT") != nullptr;
        }
        const std::string_view nameText = walker.NameText();
        if (Chunks.empty() && nameText != "IHDR") {
            ErrorCode = IhdrNotFirst;
            return false;
        }
        if (nameText == "cHRM" && !chromaticitiesSeen) {
            chromaticitiesSeen = true;
            PassOverChromaticities(walker, !imageDataSeen && !paletteSeen);
            continue;
        }
        // The first image data loader consumes the whole image data, so later "IDAT" chunks are
        // not loaded again.
        if ((imageDataSeen && nameText == "IDAT") || nameText == "cHRM") {
            walker.SkipChunk();
            continue;
        }
        Chunk* chunk = CreateChunk(*this, walker.Name());
        if (!chunk) {
            ErrorCode = UnknownCriticalChunk;
            return false;
        }
        // These flags are set before this chunk's own name updates them, so the first "IDAT" has
        // FollowedImageData false.
        chunk->FollowedPaletteOrImageData = paletteSeen || imageDataSeen;
        chunk->FollowedImageData = imageDataSeen;
        if (nameText == "IDAT") imageDataSeen = true;
        if (nameText == "PLTE") paletteSeen = true;
        const bool loaded = ChunkKinds[ChunkKindOf(nameText)].Load(*chunk, walker);
        // imageDataSeen is already set, so a failing "IDAT" loader still makes the load return
        // true, with the loader's ErrorCode.
        if (!loaded || nameText == "IEND") break;
    }
    if (imageDataSeen) return true;
    // An error a loader already set is kept in preference to NoImageData.
    if (ErrorCode == NoError) ErrorCode = NoImageData;
    return false;
}

bool PngImage::LoadFromStrictRead(Stream& stream, StrictRows& rows) {
    strictRows_ = &rows;
    // However the load ends, the next one inflates its own image data.
    struct Forget {
        StrictRows*& Rows;
        ~Forget() { Rows = nullptr; }
    } forget{strictRows_};
    return LoadFromStream(stream);
}

void PngImage::SaveToStream(Stream& stream) {
    stream.Write(PngSignature, 8);
    for (auto& chunk : Chunks) ChunkKinds[ChunkKindOf(chunk->Name)].Save(*chunk, stream);
}

bool PngImage::LoadFromFile(const std::string& path) {
    std::unique_ptr<FileStream> file = FileStream::OpenRead(path);
    if (!file) {
        // A file that cannot be opened goes through the same load as an empty stream, so ErrorCode
        // is set as for any other bad input.
        MemoryReadStream empty({});
        return LoadFromStream(empty);
    }
    return LoadFromStream(*file);
}

void PngImage::LoadFromResource(std::string_view name) {
    MemoryReadStream stream(FindResource(name));
    // The result is not returned; callers read ErrorCode.
    LoadFromStream(stream);
}

}  // namespace tavlo
