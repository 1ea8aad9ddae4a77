#include "png/shrink/kept_chunks.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "png/codec/raw_picture.h"
#include "png/shrink/exif_orientation.h"

namespace tavlo {

namespace {

std::string_view NameOf(const KeptChunk& chunk) {
    return {reinterpret_cast<const char*>(chunk.Name.data()), 4};
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The chunks that say how the samples become colours on a screen.
bool ChangesTheLook(std::string_view name) {
    return IsOneOf(name, {"gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "cICP", "mDCV", "cLLI"});
}

bool IsPicturesOwn(std::string_view name) {
    return IsOneOf(name, {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"});
}

// Safe keeps what changes the look, and the print size as other optimisers'
// safe modes do.
bool Keeps(MetadataPolicy policy, std::string_view name) {
    switch (policy) {
        case MetadataPolicy::None: return true;
        case MetadataPolicy::Safe: return ChangesTheLook(name) || name == "pHYs";
        case MetadataPolicy::All: return false;
    }
    return false;
}

// The ancillary chunks PNG defines that hold nothing tied to the format.
bool IsKnownAndFree(std::string_view name) {
    return ChangesTheLook(name) || IsOneOf(name, {"tEXt", "zTXt", "iTXt", "tIME", "pHYs", "sPLT",
                                                  "oFFs", "pCAL", "sCAL", "eXIf", "acTL"});
}

// PNG marks a chunk that an editor may copy over changed image data with a
// lower-case fourth letter; of a chunk we do not know, that is all we know.
bool SafeToCopy(std::string_view name) {
    return (name[3] & 0x20) != 0;
}

ChunkPlace PlaceOf(bool imageDataSeen, bool paletteSeen) {
    return imageDataSeen ? ChunkPlace::AfterImageData
           : paletteSeen ? ChunkPlace::BeforeImageData
                         : ChunkPlace::BeforePalette;
}

// The orientation turns the picture on screen, so no policy that keeps the
// look may lose it; the rest of "eXIf" is camera, place and time.
std::optional<KeptChunk> StrippedExif(const FileChunk& read, bool paletteSeen) {
    std::optional<std::vector<uint8_t>> orientation = OrientationOnlyExif(read.Data);
    if (!orientation) return std::nullopt;
    KeptChunk chunk;
    chunk.Name = read.Name;
    chunk.Data = std::move(*orientation);
    // Before the image data, where every reader of "eXIf" looks for it.
    chunk.Place = PlaceOf(false, paletteSeen);
    return chunk;
}

}  // namespace

std::vector<KeptChunk> KeptChunks(const std::vector<FileChunk>& file, MetadataPolicy policy) {
    std::vector<KeptChunk> kept;
    bool imageDataSeen = false, paletteSeen = false, exifSeen = false;
    for (const FileChunk& read : file) {
        const std::string_view name(reinterpret_cast<const char*>(read.Name.data()), 4);
        // What lies past the end is no part of the file a reader sees.
        if (name == "IEND") break;
        imageDataSeen |= name == "IDAT";
        paletteSeen |= name == "PLTE";
        if (name == "eXIf" && policy != MetadataPolicy::None) {
            // Readers turn the picture by the first "eXIf" alone, and only one
            // before the image data: moved there, a later one would turn it.
            const bool inForce = !exifSeen && !imageDataSeen;
            exifSeen = true;
            if (!inForce) continue;
            if (std::optional<KeptChunk> exif = StrippedExif(read, paletteSeen))
                kept.push_back(std::move(*exif));
        } else if (!IsPicturesOwn(name) && Keeps(policy, name)) {
            KeptChunk chunk;
            chunk.Name = read.Name;
            chunk.Data = read.Data;
            chunk.Place = PlaceOf(imageDataSeen, paletteSeen);
            kept.push_back(std::move(chunk));
        }
    }
    return kept;
}

FormatFreedom FreedomWith(const std::vector<KeptChunk>& chunks) {
    FormatFreedom freedom;
    for (const KeptChunk& chunk : chunks) {
        const std::string_view name = NameOf(chunk);
        if (IsOneOf(name, {"bKGD", "hIST"}) || (!IsKnownAndFree(name) && !SafeToCopy(name))) {
            freedom.ChangeFormat = false;
        }
        if (name == "iCCP") freedom.CrossGreyAndColour = false;
    }
    return freedom;
}

namespace {

// Significant bits of red, green, blue and alpha as an "sBIT" chunk of a
// format gives them (grey counts as all three colours; no alpha is 8 bits).
std::array<uint8_t, 4> SignificantBits(const std::vector<uint8_t>& data, uint8_t colourType) {
    auto at = [&](size_t i) { return i < data.size() ? data[i] : uint8_t(16); };
    switch (colourType) {
        case 0: return {at(0), at(0), at(0), 8};
        case 4: return {at(0), at(0), at(0), at(1)};
        case 6: return {at(0), at(1), at(2), at(3)};
        default: return {at(0), at(1), at(2), 8};
    }
}

std::vector<uint8_t> SignificantBitsFor(const std::array<uint8_t, 4>& bits, const RawFormat& to) {
    const uint8_t depth = to.ColourType == 3 ? 8 : to.BitDepth;
    auto clamp = [&](uint8_t b) { return std::clamp<uint8_t>(b, 1, depth); };
    const uint8_t grey = std::max({bits[0], bits[1], bits[2]});
    switch (to.ColourType) {
        case 0: return {clamp(grey)};
        case 4: return {clamp(grey), clamp(bits[3])};
        case 6: return {clamp(bits[0]), clamp(bits[1]), clamp(bits[2]), clamp(bits[3])};
        default: return {clamp(bits[0]), clamp(bits[1]), clamp(bits[2])};
    }
}

}  // namespace

std::vector<KeptChunk> ChunksForFormat(std::vector<KeptChunk> chunks, const RawFormat& from,
                                       const RawFormat& to) {
    for (KeptChunk& chunk : chunks) {
        if (NameOf(chunk) == "sBIT")
            chunk.Data = SignificantBitsFor(SignificantBits(chunk.Data, from.ColourType), to);
    }
    return chunks;
}

void WriteKeptChunks(const std::vector<KeptChunk>& chunks, ChunkPlace place, Stream& stream) {
    for (const KeptChunk& chunk : chunks) {
        if (chunk.Place != place) continue;
        WriteChunk(stream, chunk.Name.data(), chunk.Data.data(), uint32_t(chunk.Data.size()));
    }
}

}  // namespace tavlo
