#include "png/png_image.h"

#include <cstring>

#include "platform/big_endian.h"
#include "platform/file_replace.h"
#include "platform/file_stream.h"
#include "platform/memory_stream.h"
#include "platform/resources.h"
#include "png/ancillary_chunks.h"
#include "png/chunk_stream.h"
#include "png/ihdr_chunk.h"

namespace tavlo {

const uint8_t PngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

PngImage::PngImage() = default;

PngImage::~PngImage() {
    Clear();
}

void PngImage::Clear() {
    for (int i = 0; i < 256; ++i) GammaTable[i] = InverseGammaTable[i] = uint8_t(i);
    for (auto& chunk : Chunks) chunk.reset();
    Chunks.clear();
}

bool PngImage::HasHeader() const {
    return !Chunks.empty() && Chunks.front()->Name == "IHDR";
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

uint32_t RowBytes(uint32_t width, uint8_t colourType, uint8_t bitDepth) {
    const uint64_t bits = uint64_t(width) * bitDepth;
    switch (colourType) {
        case 0:
        case 3: return uint32_t((bits + 7) / 8);
        case 2: return uint32_t(bits * 3 / 8);
        case 4: return uint32_t(bits * 2 / 8);
        case 6: return uint32_t(bits * 4 / 8);
        default: return 0;
    }
}

void PngImage::RowGeometry(uint32_t& rowBytes, uint32_t& bytesPerPixel) const {
    rowBytes = bytesPerPixel = 0;
    const IhdrChunk* header = Header();
    if (!header) return;
    rowBytes = RowBytes(header->Width, header->ColourType, header->BitDepth);
    const uint32_t depth = header->BitDepth;
    switch (header->ColourType) {
        case 0: bytesPerPixel = depth == 16 ? 2 : 1; break;
        case 2: bytesPerPixel = depth * 3 / 8; break;
        case 3: bytesPerPixel = 1; break;
        case 4: bytesPerPixel = depth * 2 / 8; break;
        case 6: bytesPerPixel = depth * 4 / 8; break;
        default: bytesPerPixel = 0; break;
    }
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
            return static_cast<const TrnsChunk*>(transparency)->SingleTransparent ? 1 : 2;
        case 4:
        case 6: return 2;
        default: return 0;
    }
}

bool PngImage::LoadFromStream(Stream& stream) {
    ErrorCode = NoError;
    Clear();
    uint8_t signature[8] = {};
    if (stream.Read(signature, 8) != 8 || std::memcmp(signature, PngSignature, 8) != 0) {
        ErrorCode = InvalidHeader;
        return false;
    }
    bool imageDataSeen = false;
    for (uint32_t chunksRead = 0;; ++chunksRead) {
        if (chunksRead == Limits.ChunkCount) {
            ErrorCode = SizeExceedsRange;
            return false;
        }
        uint8_t lengthBytes[4];
        if (stream.Read(lengthBytes, 4) < 4) {
            ErrorCode = UnexpectedEndOfImage;
            return HasHeader() && FindChunk("IDAT") != nullptr;
        }
        const uint32_t length = ReadBigEndian32(lengthBytes);
        uint8_t name[4] = {};
        stream.Read(name, 4);
        const std::string_view nameText = ChunkNameOf(name);
        if (Chunks.empty() && nameText != "IHDR") {
            ErrorCode = IhdrNotFirst;
            return false;
        }
        if ((imageDataSeen && nameText == "IDAT") || nameText == "cHRM") {
            // Skipped without reading; past the end the next length read finds nothing.
            const uint64_t next = stream.Position() + uint64_t(length) + 4;
            if (!stream.SetPosition(next)) stream.SetPosition(stream.Size());
            continue;
        }
        if (nameText == "IDAT") imageDataSeen = true;
        Chunk* chunk = CreateChunk(*this, name);
        if (!chunk) {
            ErrorCode = UnknownCriticalChunk;
            return false;
        }
        const bool loaded = ChunkKinds[ChunkKindOf(nameText)].Load(*chunk, stream, name, length);
        if (!loaded || nameText == "IEND") break;
    }
    if (imageDataSeen) return true;
    if (ErrorCode == NoError) ErrorCode = NoImageData;
    return false;
}

void PngImage::SaveToStream(Stream& stream) {
    stream.Write(PngSignature, 8);
    for (auto& chunk : Chunks) ChunkKinds[ChunkKindOf(chunk->Name)].Save(*chunk, stream);
}

bool PngImage::LoadFromFile(const std::string& path) {
    std::unique_ptr<FileStream> file = FileStream::OpenRead(path);
    if (!file) {
        MemoryReadStream empty({});
        return LoadFromStream(empty);
    }
    return LoadFromStream(*file);
}

bool PngImage::SaveToFile(const std::string& path) {
    return ReplaceFile(path, [this](Stream& stream) { SaveToStream(stream); });
}

void PngImage::LoadFromResource(std::string_view name) {
    MemoryReadStream stream(FindResource(name));
    LoadFromStream(stream);
}

}  // namespace tavlo
