#include "png/codec/raw_picture.h"

#include <algorithm>
#include <new>

#include "platform/big_endian.h"
#include "platform/stream.h"
#include "png/codec/crc.h"
#include "png/codec/deflater.h"
#include "png/codec/idat_writer.h"
#include "png/codec/pass_rows.h"
#include "png/codec/row_encoder.h"
#include "png/codec/row_walk.h"
#include "png/codec/signature.h"

namespace tavlo {

void EncodePictureRows(const RawPicture& picture, uint8_t interlaceMethod, RowEncoder& encoder) {
    const RawFormat& f = picture.Format;
    const uint32_t bits = BitsPerPixel(f);
    // The picture's own rows are encoded where they are, unless the bits
    // after their last pixel must be cleared on the way.
    const bool inPlace = interlaceMethod == 0 && uint64_t(f.Width) * bits % 8 == 0;
    for (int pass = 0; pass < PassCount(interlaceMethod); ++pass) {
        const Adam7Pass& p = PassOf(interlaceMethod, pass);
        const uint32_t width = PassWidth(p, f.Width);
        const uint32_t rows = PassHeight(p, f.Height);
        if (width == 0 || rows == 0) continue;
        encoder.StartPass(uint32_t(f.Pixels().RowBytes(width)));
        for (uint32_t k = 0; k < rows; ++k) {
            const uint8_t* row = picture.Row(p.StartRow + k * p.RowStep);
            if (!inPlace) {
                ExtractPassRow(row, p, width, bits, encoder.RawRow());
                row = encoder.RawRow();
            }
            encoder.EncodeRow(row);
        }
    }
}

void WriteChunk(Stream& stream, const uint8_t name[4], const uint8_t* data, uint32_t count) {
    WriteUint32BigEndian(stream, count);
    stream.Write(name, 4);
    if (count > 0) stream.Write(data, count);
    WriteUint32BigEndian(stream, ChunkCrc(name, data, count));
}

void WriteChunk(Stream& stream, const char* name, const uint8_t* data, uint32_t count) {
    WriteChunk(stream, reinterpret_cast<const uint8_t*>(name), data, count);
}

void WritePictureHeader(const RawFormat& f, uint8_t interlaceMethod, Stream& stream) {
    stream.Write(PngSignature, 8);
    uint8_t header[13] = {};
    PutBigEndian32(header, f.Width);
    PutBigEndian32(header + 4, f.Height);
    header[8] = f.BitDepth;
    header[9] = f.ColourType;
    header[12] = interlaceMethod;
    WriteChunk(stream, "IHDR", header, 13);
}

void WritePaletteChunks(const RawFormat& f, Stream& stream) {
    if (!f.Palette.empty())
        WriteChunk(stream, "PLTE", f.Palette.data(), uint32_t(f.Palette.size()));
    if (!f.Transparency.empty())
        WriteChunk(stream, "tRNS", f.Transparency.data(), uint32_t(f.Transparency.size()));
}

uint32_t BitsPerPixel(const RawFormat& format) {
    return format.Pixels().BitsPerPixel();
}

namespace {

// Deflate makes at most 1032 bytes out of one: data that cannot fill a
// picture is refused before the picture is made, so that a small file that
// claims a huge picture costs nothing.
constexpr uint64_t kMaxInflateRatio = 1032;

}  // namespace

uint64_t RawPicture::RowBytes() const {
    return Format.Pixels().RowBytes(Format.Width);
}

PngErrorCode ReadPictureRows(RawRowReader& reader, Stream& stream, const Limits& limits,
                             RawPicture& picture) {
    const uint64_t bytes = picture.RowBytes() * picture.Format.Height;
    if (bytes > limits.PictureBytes) return SizeExceedsRange;
    // The reader stands in the first image data chunk: what follows is all
    // the compressed data there can be.
    if (FilteredBytes(picture.Format, picture.Format.InterlaceMethod) >
        (stream.Remaining() + 1) * kMaxInflateRatio) {
        return UnexpectedEndOfImage;
    }
    try {
        picture.Rows.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return SizeExceedsRange;
    }
    const uint32_t bits = BitsPerPixel(picture.Format);
    while (const uint8_t* row = reader.NextRow()) {
        PlacePassRow(row, reader.Pass(), reader.RowWidth(), bits, picture.Row(reader.PictureRow()));
    }
    return reader.Error();
}

std::optional<RawPicture> ReadRawPicture(Stream& stream, PngErrorCode& error, const Limits& limits,
                                         std::vector<FileChunk>* chunks) {
    RawRowReader reader(stream, limits, chunks);
    if ((error = reader.Open()) != NoError) return std::nullopt;
    RawPicture picture;
    picture.Format = reader.Format();
    if ((error = ReadPictureRows(reader, stream, limits, picture)) != NoError) return std::nullopt;
    if ((error = reader.Finish()) != NoError) return std::nullopt;
    return picture;
}

void WriteImageData(const RawPicture& picture, const RawEncoding& encoding, Stream& stream,
                    uint32_t* frameSequence) {
    IdatWriter writer(&stream, encoding.ChunkSize, frameSequence);
    ZlibDeflater deflater(writer, encoding.Level);
    DeflatedRows rows(deflater);
    FilterSetChooser chooser(encoding.Filters);
    RowEncoder encoder(chooser, picture.Format.Pixels().FilterDistance(), rows);
    if (writer.Ready() && deflater.Started() && encoder.Reserve(uint32_t(picture.RowBytes()))) {
        EncodePictureRows(picture, encoding.InterlaceMethod, encoder);
        deflater.Finish();
        writer.Finish();
    }
}

void WriteRawPicture(const RawPicture& picture, const RawEncoding& encoding, Stream& stream) {
    WritePictureHeader(picture.Format, encoding.InterlaceMethod, stream);
    WritePaletteChunks(picture.Format, stream);
    WriteImageData(picture, encoding, stream);
    WriteChunk(stream, "IEND", nullptr, 0);
}

}  // namespace tavlo
