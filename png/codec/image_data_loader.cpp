// The loader of the first "IDAT" chunk: the whole picture is decoded while
// it runs, and the compressed data is never kept.
#include <new>

#include "platform/stream.h"
#include "png/chunk_stream.h"
#include "png/codec/codec_stream.h"
#include "png/codec/decoder.h"
#include "png/codec/held_picture.h"
#include "png/codec/image_data.h"
#include "png/codec/row_reader.h"
#include "png/crc.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// The buffers of one load: a slice of compressed data and two rows.
bool MakeDecodeBuffers(IdatChunk& chunk, CodecStream& z) {
    try {
        z.Buffer.assign(kIdatSliceSize, 0);
        for (auto& row : chunk.DecodeRows) row.assign(size_t(chunk.RowLength) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    chunk.CurrentRow = 1;
    return true;
}

void Decode(IdatChunk& chunk, CodecStream& z, uint32_t& crc) {
    PngImage& image = *chunk.Owner;
    if (!HoldsPicture(*image.Header())) return;
    if (inflateInit(&z.Zlib) != Z_OK) {
        image.ErrorCode = ZlibError;
        return;
    }
    if (image.InterlaceMethod == 0) DecodeSequential(chunk, z, crc);
    if (image.InterlaceMethod == 1) DecodeInterlaced(chunk, z, crc);
    inflateEnd(&z.Zlib);
}

}  // namespace

bool LoadImageData(Chunk& chunk, Stream& stream, const uint8_t name[4], uint32_t length) {
    auto& idat = static_cast<IdatChunk&>(chunk);
    PngImage& image = *chunk.Owner;
    IhdrChunk* header = image.Header();
    if (!header) return ReadChunk(chunk, stream, name, length);
    if (header->HasPalette) FillGreyPalette(*header, image.GammaTable.data());
    idat.Width = header->Width;
    idat.Height = header->Height;
    uint32_t crc = UpdateCrc(0xFFFFFFFFu, name, 4);
    image.RowGeometry(idat.RowLength, idat.BytesPerPixel);
    idat.DataEnd = stream.Position() + length;

    CodecStream z;
    z.Stream = &stream;
    if (!MakeDecodeBuffers(idat, z)) {
        image.ErrorCode = SizeExceedsRange;
        return false;
    }
    Decode(idat, z, crc);
    // However decoding ended, the rest of the chunk's data is passed over so
    // that the stream stands at its CRC and the chunk loop stays in step.
    FinishChunkData(idat, z, crc);
    idat.DecodeRows = {};

    const uint32_t stored = ReadUint32BigEndian(stream);
    if (!image.StrictCrc || stored == (crc ^ 0xFFFFFFFFu)) return true;
    image.ErrorCode = InvalidCrc;
    return false;
}

}  // namespace tavlo
