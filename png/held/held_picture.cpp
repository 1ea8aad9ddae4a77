#include "png/held/held_picture.h"

#include "png/held/gather.h"
#include "png/ihdr_chunk.h"

namespace tavlo {

bool HoldsPicture(const IhdrChunk& header) {
    const uint16_t bitsPerPixel = SectionBitsPerPixel(header.ColourType, header.BitDepth);
    const BitmapInfoHeader& info = header.BitmapInfo.Header;
    const bool needsAlpha = header.ColourType == 4 || header.ColourType == 6;
    return bitsPerPixel != 0 && header.Bits != nullptr &&
           (header.Alpha != nullptr || !needsAlpha) && header.Width > 0 && header.Height > 0 &&
           info.BitCount == bitsPerPixel && info.Width == int32_t(header.Width) &&
           info.Height == int32_t(header.Height) &&
           header.RowStride == DibRowStride(header.Width, bitsPerPixel);
}

bool CanEncode(const IhdrChunk& header) {
    if (!SelectGatherRow(header.ColourType, EncodedBitDepth(header.BitDepth))) return false;
    return HoldsPicture(header) || header.Width == 0 || header.Height == 0;
}

}  // namespace tavlo
