#pragma once

#include <memory>
#include <vector>

#include "png/png_image.h"

namespace tavlo {

// What an optimisation changes of an image: its chunk list (chunks dropped,
// one put back, an "eXIf" cut down, the order changed) and its encoder
// settings. Taken before, it puts the image back as it was when the
// optimisation is stopped. The chunks that carry the picture (header,
// palette, image data, end) are never dropped or changed, so only the others
// are copied.
class ImageSnapshot {
  public:
    explicit ImageSnapshot(const PngImage& image);
    void Restore(PngImage& image);

  private:
    struct ListEntry {
        const Chunk* Kept;            // a picture chunk, still in the image
        std::unique_ptr<Chunk> Copy;  // or a copy of any other
    };

    std::vector<ListEntry> list_;
    std::vector<uint8_t> passedOverChromaticities_;
    FilterSet filters_;
    uint8_t compressionLevel_;
    uint8_t interlaceMethod_;
};

}  // namespace tavlo
