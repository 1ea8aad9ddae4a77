#include "app/open/bits_per_pixel.h"

#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

int BitsPerPixel(const PngImage& image) {
    const IhdrChunk* header = image.Header();
    return header ? int(header->Pixels().BitsPerPixel()) : 0;
}

}  // namespace tavlo
