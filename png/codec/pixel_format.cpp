#include "png/codec/pixel_format.h"

#include <algorithm>

namespace tavlo {

uint32_t PixelFormat::SamplesPerPixel() const {
    switch (ColourType) {
        case 0:
        case 3: return 1;
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

uint64_t PixelFormat::RowBytes(uint32_t width) const {
    return (uint64_t(width) * BitsPerPixel() + 7) / 8;
}

uint32_t PixelFormat::FilterDistance() const {
    return std::max<uint32_t>(1, BitsPerPixel() / 8);
}

bool PixelFormat::HasValidDepth() const {
    switch (ColourType) {
        case 0:
            return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8 ||
                   BitDepth == 16;
        case 3: return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8;
        case 2:
        case 4:
        case 6: return BitDepth == 8 || BitDepth == 16;
        default: return false;
    }
}

}  // namespace tavlo
