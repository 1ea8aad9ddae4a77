// The saver of the image data chunk: the held picture is encoded afresh with
// the image's settings every time, and written as a run of "IDAT" chunks.
#include "png/codec/deflater.h"
#include "png/codec/idat_writer.h"
#include "png/codec/row_encoder.h"
#include "png/held/gather.h"
#include "png/held/held_encoder.h"
#include "png/held/held_picture.h"
#include "png/held/image_data.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

bool EncodeImageData(IdatChunk& idat, Deflater& deflater) {
    const PngImage& image = *idat.Owner;
    // A picture we cannot read completely is not saved at all: no chunk is
    // written rather than a damaged one.
    if (image.InterlaceMethod > 1) return false;
    const std::optional<uint32_t> rowBytes = SetUpEncoding(idat);
    if (!rowBytes) return false;
    DeflatedRows rows(deflater);
    FilterSetChooser chooser(image.Filters);
    RowEncoder encoder(chooser, idat.BytesPerPixel, rows);
    if (!encoder.Reserve(*rowBytes)) return false;
    EncodeHeldPicture(idat, image.InterlaceMethod, encoder);
    return true;
}

void SaveImageData(Chunk& chunk, Stream& stream) {
    const PngImage& image = *chunk.Owner;
    IdatWriter writer(&stream, image.IdatBufferSize);
    ZlibDeflater deflater(writer, image.CompressionLevel);
    if (!writer.Ready() || !deflater.Started()) return;
    if (!EncodeImageData(static_cast<IdatChunk&>(chunk), deflater)) return;
    deflater.Finish();
    writer.Finish();
}

}  // namespace tavlo
