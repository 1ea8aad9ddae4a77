#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "png/codec/raw_picture.h"
#include "png/shrink/reductions.h"
#include "png/shrink/shrink_options.h"

namespace tavlo {

class Stream;

// Where a chunk goes in the file written: the colour space chunks must come
// before the palette, the rest of what came before the image data comes
// after the palette and its transparency, and what came after stays after.
enum class ChunkPlace { BeforePalette, BeforeImageData, AfterImageData };

struct KeptChunk {
    std::array<uint8_t, 4> Name{};
    std::vector<uint8_t> Data;
    ChunkPlace Place = ChunkPlace::BeforeImageData;
};

// The ancillary chunks of an intact PNG file (as the strict reader hands
// them back) that the policy keeps, in file order. The picture's own chunks
// (IHDR, PLTE, tRNS, IDAT, IEND) are not among them: they are written from
// the picture.
std::vector<KeptChunk> KeptChunks(const std::vector<FileChunk>& file, MetadataPolicy policy);

// What the kept chunks allow the picture's format to become.
FormatFreedom FreedomWith(const std::vector<KeptChunk>& chunks);

// The chunks for the picture stored in another format: the significant bits
// ("sBIT") of each channel of the new format, no more than its depth.
std::vector<KeptChunk> ChunksForFormat(std::vector<KeptChunk> chunks, const RawFormat& from,
                                       const RawFormat& to);

// Writes the chunks of one place.
void WriteKeptChunks(const std::vector<KeptChunk>& chunks, ChunkPlace place, Stream& stream);

}  // namespace tavlo
