#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "png/codec/filter_set.h"
#include "png/codec/raw_rows.h"

namespace tavlo {

class RowEncoder;
class Stream;

// A whole picture in the file's own samples: every row of it in picture
// order (not interlaced), each RowBytes() long, in the file's bit depth and
// byte order. What a file holds, at full precision.
struct RawPicture {
    RawFormat Format;
    std::vector<uint8_t> Rows;

    uint64_t RowBytes() const;
    const uint8_t* Row(uint32_t y) const { return Rows.data() + RowBytes() * y; }
    uint8_t* Row(uint32_t y) { return Rows.data() + RowBytes() * y; }
};

// How WriteRawPicture encodes.
struct RawEncoding {
    FilterSet Filters = kFilterSub;
    int Level = 9;
    uint8_t InterlaceMethod = 0;
    uint32_t ChunkSize = 65535;
};

// Reads a PNG file the strict way (see RawRowReader) into a whole picture;
// nothing, with the reason in error, when it is damaged or too large. When
// given a list, it hands back every chunk of the file as well.
std::optional<RawPicture> ReadRawPicture(Stream& stream, PngErrorCode& error,
                                         const Limits& limits = {},
                                         std::vector<FileChunk>* chunks = nullptr);

// Reads the rows of the picture or frame that the reader is about to hand
// out into picture, whose format the caller gives (the frame's size); the
// limits count this picture alone.
PngErrorCode ReadPictureRows(RawRowReader& reader, Stream& stream, const Limits& limits,
                             RawPicture& picture);

// Hands every row the file stores to the row encoder, pass by pass when
// interlaceMethod is 1, each in the file's layout with the bits after its last
// pixel 0; the encoder's rows are reserved for the picture's widest row.
void EncodePictureRows(const RawPicture& picture, uint8_t interlaceMethod, RowEncoder& encoder);

// Writes the picture as a PNG file: signature, IHDR, PLTE and tRNS when the
// format has them, the image data, IEND.
void WriteRawPicture(const RawPicture& picture, const RawEncoding& encoding, Stream& stream);

// Writes the picture's image data alone: "IDAT" chunks, or a frame's
// "fdAT" chunks given its sequence number (see IdatWriter).
void WriteImageData(const RawPicture& picture, const RawEncoding& encoding, Stream& stream,
                    uint32_t* frameSequence = nullptr);

// The pieces of a PNG file, for writers that compress its image data their
// own way: a chunk with its length and CRC; the signature and "IHDR"; "PLTE"
// and "tRNS" when the format has them.
void WriteChunk(Stream& stream, const uint8_t name[4], const uint8_t* data, uint32_t count);
void WriteChunk(Stream& stream, const char* name, const uint8_t* data, uint32_t count);
void WritePictureHeader(const RawFormat& format, uint8_t interlaceMethod, Stream& stream);
void WritePaletteChunks(const RawFormat& format, Stream& stream);

// Bits of one pixel of a format.
uint32_t BitsPerPixel(const RawFormat& format);

}  // namespace tavlo
