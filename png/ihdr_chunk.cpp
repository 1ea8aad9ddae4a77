/*
 * Reads, checks and writes the header chunk, and makes the held picture buffer the header owns.
 * LoadHeader decodes the 13 fixed bytes, rejects bad values, copies the interlace method onto the
 * image and then calls CreateImageBuffer. CreateImageBuffer sizes a zero-filled section and an
 * alpha plane from SectionBitsPerPixel and checks them against the owner's byte limit. SaveHeader
 * writes the fields back, with 2-bit depth raised to 4 and the interlace method taken from the
 * image.
 */
#include "png/ihdr_chunk.h"

#include "platform/big_endian.h"
#include "png/chunk_stream.h"
#include "png/codec/chunk_walker.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

PngErrorCode ValidateHeader(const IhdrChunk& header) {
    // Capping each side at 65535 keeps the 64-bit size products in CreateImageBuffer far from
    // overflow.
    if (header.Width > kMaxPngSide || header.Height > kMaxPngSide) return SizeExceedsRange;
    if (header.CompressionMethod != 0) return UnknownCompression;
    if (header.InterlaceMethod > 1) return UnknownInterlaceMethod;
    if (!header.Pixels().HasValidDepth()) return InvalidIhdr;
    return NoError;
}

}  // namespace

// Grey, palette and grey-with-alpha pictures share an indexed section: 2-bit grows to 4 bits and
// 16-bit shrinks to 8. Truecolour is 24 bits, with any alpha kept in the plane. Example: colour
// type 4 at depth 16 gives 8.
uint16_t SectionBitsPerPixel(uint8_t colourType, uint8_t bitDepth) {
    switch (colourType) {
        case 0:
        case 3:
        case 4:
            switch (bitDepth) {
                case 1: return 1;
                case 2:
                case 4: return 4;
                case 8:
                case 16: return 8;
                default: return 0;
            }
        case 2:
        case 6: return 24;
        default: return 0;
    }
}

bool IhdrChunk::CreateImageBuffer() {
    BitmapInfo = {};
    // The old buffer is released before the new one is sized, so every failure below leaves no
    // buffer at all.
    FreeImageBuffer();
    uint16_t bitsPerPixel = SectionBitsPerPixel(ColourType, BitDepth);
    // 1, 4 and 8 bits per pixel are the indexed sections that use the 256-entry palette.
    HasPalette = bitsPerPixel != 0 && bitsPerPixel != 24;
    if (bitsPerPixel != 0) {
        BitmapInfo.Header.Size = 40;
        BitmapInfo.Header.Width = int32_t(Width);
        BitmapInfo.Header.Height = int32_t(Height);
        BitmapInfo.Header.Planes = 1;
        BitmapInfo.Header.BitCount = bitsPerPixel;
        BitmapInfo.Header.Compression = kBiRgb;
    }
    // Rows are padded to 4 bytes. Example: width 10 at 4 bits needs 5 bytes and gets a stride of
    // 8.
    const uint64_t stride = DibRowStride(Width, bitsPerPixel);
    const bool hasAlpha = ColourType == 4 || ColourType == 6;
    const uint64_t sectionBytes = stride * Height;
    const uint64_t alphaBytes = hasAlpha ? uint64_t(Width) * Height : 0;
    // The limit counts the section and the alpha plane together, and is checked before anything is
    // allocated.
    if (sectionBytes + alphaBytes > Owner->Limits.PictureBytes) return false;

    RowStride = uint32_t(stride);
    section_ = ZeroedBuffer(size_t(sectionBytes));
    alphaPlane_ = ZeroedBuffer(size_t(alphaBytes));
    // A buffer shorter than the size asked for means the memory could not be had.
    if (section_.Size() != sectionBytes || alphaPlane_.Size() != alphaBytes) {
        FreeImageBuffer();
        return false;
    }
    Bits = section_.Data();
    Alpha = alphaPlane_.Data();
    return true;
}

void IhdrChunk::FreeImageBuffer() {
    section_ = ZeroedBuffer();
    alphaPlane_ = ZeroedBuffer();
    Bits = nullptr;
    Alpha = nullptr;
}

bool LoadHeader(Chunk& chunk, ChunkWalker& walker) {
    const uint32_t length = walker.Length();
    if (!ReadChunk(chunk, walker)) return false;
    auto& header = static_cast<IhdrChunk&>(chunk);
    PngImage& image = *chunk.Owner;
    // Fewer than 13 bytes cannot hold the fields read below.
    if (length < 13) {
        image.ErrorCode = InvalidIhdr;
        return false;
    }
    const uint8_t* data = chunk.Data.data();
    header.Width = ReadBigEndian32(data);
    header.Height = ReadBigEndian32(data + 4);
    header.BitDepth = data[8];
    header.ColourType = data[9];
    header.CompressionMethod = data[10];
    header.FilterMethod = data[11];
    header.InterlaceMethod = data[12];
    if (PngErrorCode error = ValidateHeader(header); error != NoError) {
        image.ErrorCode = error;
        return false;
    }
    // Saving writes the image's interlace method, not the header's, so the two can differ after a
    // load.
    image.InterlaceMethod = header.InterlaceMethod;
    if (!header.CreateImageBuffer()) {
        image.ErrorCode = SizeExceedsRange;
        return false;
    }
    return true;
}

void SaveHeader(Chunk& chunk, Stream& stream) {
    auto& header = static_cast<IhdrChunk&>(chunk);
    // 2-bit pictures are held at 4 bits per pixel and written that way.
    if (header.BitDepth == 2) header.BitDepth = 4;
    chunk.SetDataSize(13);
    uint8_t* data = chunk.Data.data();
    PutBigEndian32(data, header.Width);
    PutBigEndian32(data + 4, header.Height);
    data[8] = header.BitDepth;
    data[9] = header.ColourType;
    data[10] = header.CompressionMethod;
    data[11] = header.FilterMethod;
    data[12] = chunk.Owner->InterlaceMethod;
    WriteChunk(chunk, stream);
}

}  // namespace tavlo
