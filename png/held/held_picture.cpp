/*
 * Checks that the header's picture buffer has the layout the codec expects, and sets up an image
 * data chunk's geometry for encoding. It also maps picture rows, counted from the top, to rows of
 * the bottom-up section and of the top-down alpha plane.
 */
#include "png/held/held_picture.h"

#include "png/held/gather.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

bool HoldsPicture(const IhdrChunk& header) {
    const uint16_t bitsPerPixel = SectionBitsPerPixel(header.ColourType, header.BitDepth);
    const BitmapInfoHeader& info = header.BitmapInfo.Header;
    const bool needsAlpha = header.ColourType == 4 || header.ColourType == 6;
    // The section must be bottom-up with a positive height equal to the picture's, and its stride
    // must match DibRowStride; an alpha plane is needed only for colour types 4 and 6.
    return bitsPerPixel != 0 && header.Bits != nullptr &&
           (header.Alpha != nullptr || !needsAlpha) && header.Width > 0 && header.Height > 0 &&
           info.BitCount == bitsPerPixel && info.Width == int32_t(header.Width) &&
           info.Height == int32_t(header.Height) &&
           header.RowStride == DibRowStride(header.Width, bitsPerPixel);
}

bool CanEncode(const IhdrChunk& header) {
    if (!SelectGatherRow(header.ColourType, EncodedBitDepth(header.BitDepth))) return false;
    // An empty picture passes without any buffer, because no row holds pixels.
    return HoldsPicture(header) || header.Width == 0 || header.Height == 0;
}

std::optional<uint32_t> SetUpEncoding(IdatChunk& chunk) {
    const PngImage& image = *chunk.Owner;
    const IhdrChunk* header = image.Header();
    if (!header || !CanEncode(*header)) return std::nullopt;
    chunk.Width = header->Width;
    chunk.Height = header->Height;
    uint32_t heldRowBytes = 0;
    // Only BytesPerPixel is kept; the held row size is discarded.
    image.RowGeometry(heldRowBytes, chunk.BytesPerPixel);
    const PixelFormat encoded{header->ColourType, EncodedBitDepth(header->BitDepth)};
    chunk.RowLength = uint32_t(encoded.RowBytes(chunk.Width));
    return chunk.RowLength;
}

uint8_t* HeldPixelRow(const IhdrChunk& header, uint32_t y) {
    // Row 0 is the last stored row; for example, with a height of 4, row y 1 starts 2 strides into
    // the buffer.
    return header.Bits + size_t(header.RowStride) * (header.Height - 1 - y);
}

uint8_t* HeldAlphaRow(const IhdrChunk& header, uint32_t y) {
    // The alpha plane is unpadded, with Width bytes per row.
    return header.Alpha ? header.Alpha + size_t(header.Width) * y : nullptr;
}

}  // namespace tavlo
