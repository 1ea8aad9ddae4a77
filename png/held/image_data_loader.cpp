// The loader of the first "IDAT" chunk: the whole picture is decoded while
// it runs, or placed from the rows of a strict read of the same file, and
// the compressed data is never kept.
#include "png/chunk_stream.h"
#include "png/codec/chunk_walker.h"
#include "png/codec/idat_reader.h"
#include "png/held/held_decoder.h"
#include "png/held/held_picture.h"
#include "png/held/image_data.h"
#include "png/held/strict_rows.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// The strict read has the rows already: the image data is passed over
// unread, and the chunk loop skips the image data chunks that follow.
bool PlaceRowsOfStrictRead(IdatChunk& idat, ChunkWalker& walker, StrictRows& rows) {
    PngImage& image = *idat.Owner;
    if (HoldsPicture(*image.Header()) && !PlaceStrictRows(idat, rows)) {
        image.ErrorCode = SizeExceedsRange;
        return false;
    }
    return walker.SkipChunk() == NoError;
}

}  // namespace

bool LoadImageData(Chunk& chunk, ChunkWalker& walker) {
    auto& idat = static_cast<IdatChunk&>(chunk);
    PngImage& image = *chunk.Owner;
    IhdrChunk* header = image.Header();
    if (!header) return ReadChunk(chunk, walker);
    if (header->HasPalette) FillGreyPalette(*header, image.GammaTable.data());
    idat.Width = header->Width;
    idat.Height = header->Height;
    image.RowGeometry(idat.RowLength, idat.BytesPerPixel);
    if (StrictRows* rows = image.RowsOfStrictRead())
        return PlaceRowsOfStrictRead(idat, walker, *rows);

    IdatReader source(walker);
    const bool decoding = HoldsPicture(*header);
    if (!source.Reserve() || (decoding && source.StartInflating() &&
                              !DecodeHeldPicture(idat, image.InterlaceMethod, source))) {
        image.ErrorCode = SizeExceedsRange;
        return false;
    }
    if (source.Error() != NoError) image.ErrorCode = source.Error();
    // However decoding ended, the rest of the chunk's data is passed over so
    // that the walker stands at its CRC and the chunk loop stays in step.
    source.SkipRestOfChunk();
    if (walker.EndChunk() == NoError) return true;
    image.ErrorCode = InvalidCrc;
    return false;
}

}  // namespace tavlo
