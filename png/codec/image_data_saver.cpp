// The saver of the image data chunk: the held picture is encoded afresh with
// the image's settings every time, and written as a run of "IDAT" chunks.
#include <new>

#include "png/codec/deflater.h"
#include "png/codec/encoder.h"
#include "png/codec/gather.h"
#include "png/codec/held_picture.h"
#include "png/codec/idat_writer.h"
#include "png/codec/image_data.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// The raw row, the previous row and the candidates of the allowed filters.
bool MakeEncodeBuffers(IdatChunk& chunk, FilterSet filters) {
    try {
        chunk.RawRow.assign(chunk.RowLength, 0);
        chunk.FilterRows[0].assign(chunk.RowLength, 0);
        for (int t = 1; t <= 4; ++t) {
            if (filters & (1u << t)) chunk.FilterRows[size_t(t)].assign(chunk.RowLength, 0);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ReleaseEncodeBuffers(IdatChunk& chunk) {
    chunk.RawRow = {};
    chunk.FilterRows = {};
}

}  // namespace

void SaveImageData(Chunk& chunk, Stream& stream) {
    auto& idat = static_cast<IdatChunk&>(chunk);
    PngImage& image = *chunk.Owner;
    const IhdrChunk* header = image.Header();
    // A picture we cannot read completely is not saved at all: no chunk is
    // written rather than a damaged one.
    if (!header || !CanEncode(*header) || image.InterlaceMethod > 1) return;
    idat.Width = header->Width;
    idat.Height = header->Height;
    const uint8_t depth = EncodedBitDepth(header->BitDepth);
    uint32_t rowBytes = 0;
    image.RowGeometry(rowBytes, idat.BytesPerPixel);
    idat.RowLength = RowBytes(idat.Width, header->ColourType, depth);

    IdatWriter writer(&stream, image.IdatBufferSize);
    ZlibDeflater deflater(writer, image.CompressionLevel);
    if (MakeEncodeBuffers(idat, image.Filters) && writer.Ready() && deflater.Started()) {
        if (image.InterlaceMethod == 0) EncodeSequential(idat, deflater);
        if (image.InterlaceMethod == 1) EncodeInterlaced(idat, deflater);
        deflater.Finish();
        writer.Finish();
    }
    ReleaseEncodeBuffers(idat);
}

}  // namespace tavlo
