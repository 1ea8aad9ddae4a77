#include "app/open/bits_per_pixel.h"

#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

int BitsPerPixel(const PngImage& image) {
    const IhdrChunk* header = image.Header();
    if (!header) return 0;
    switch (header->ColourType) {
        case 0:
        case 3: return header->BitDepth;
        case 2: return 3 * header->BitDepth;
        case 4: return 2 * header->BitDepth;
        case 6: return 4 * header->BitDepth;
        default: return 0;
    }
}

}  // namespace tavlo
