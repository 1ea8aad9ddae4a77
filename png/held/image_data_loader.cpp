// The loader of the first "IDAT" chunk: the whole picture is decoded while
// it runs, and the compressed data is never kept.
#include "platform/stream.h"
#include "png/chunk_stream.h"
#include "png/crc.h"
#include "png/held/held_decoder.h"
#include "png/held/held_picture.h"
#include "png/held/idat_row_source.h"
#include "png/held/image_data.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

bool LoadImageData(Chunk& chunk, Stream& stream, const uint8_t name[4], uint32_t length) {
    auto& idat = static_cast<IdatChunk&>(chunk);
    PngImage& image = *chunk.Owner;
    IhdrChunk* header = image.Header();
    if (!header) return ReadChunk(chunk, stream, name, length);
    if (header->HasPalette) FillGreyPalette(*header, image.GammaTable.data());
    idat.Width = header->Width;
    idat.Height = header->Height;
    image.RowGeometry(idat.RowLength, idat.BytesPerPixel);

    IdatRowSource source(stream, length, UpdateCrc(0xFFFFFFFFu, name, 4), image.StrictCrc);
    const bool decoding = HoldsPicture(*header);
    if (!source.Reserve() || (decoding && source.StartInflating() &&
                              !DecodeHeldPicture(idat, image.InterlaceMethod, source))) {
        image.ErrorCode = SizeExceedsRange;
        return false;
    }
    if (source.Error() != NoError) image.ErrorCode = source.Error();
    // However decoding ended, the rest of the chunk's data is passed over so
    // that the stream stands at its CRC and the chunk loop stays in step.
    source.SkipRestOfChunk();

    const uint32_t stored = ReadUint32BigEndian(stream);
    if (!image.StrictCrc || stored == (source.Crc() ^ 0xFFFFFFFFu)) return true;
    image.ErrorCode = InvalidCrc;
    return false;
}

}  // namespace tavlo
