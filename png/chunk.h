#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavlo {

class PngImage;

// One chunk of a PNG file. "IEND" and chunks with unknown names are plain
// Chunk objects; the kinds the program understands derive from it.
class Chunk {
  public:
    explicit Chunk(PngImage* owner) : Owner(owner) {}
    virtual ~Chunk() = default;
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // Resizes the data to n bytes, keeping the first ones.
    void SetDataSize(uint32_t n);

    // Always DataSize + 1 bytes, so the data pointer is valid even when empty.
    std::vector<uint8_t> Data = std::vector<uint8_t>(1);
    uint32_t DataSize = 0;
    // The load found it after the palette or the image data, where readers
    // no longer apply a chunk that says what the samples mean.
    bool FollowedPaletteOrImageData = false;
    // The load found it after the image data, where readers no longer turn
    // the picture by an "eXIf".
    bool FollowedImageData = false;
    PngImage* Owner;
    std::string Name;
};

}  // namespace tavlo
