#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "png/codec/chunk_walker.h"
#include "png/codec/idat_reader.h"
#include "png/codec/pixel_format.h"
#include "png/codec/row_decoder.h"
#include "png/codec/row_walk.h"

namespace tavlo {

class Stream;

// How a file stores its picture: the header's numbers and the chunks that
// give its samples their colours.
struct RawFormat {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t BitDepth = 0;
    uint8_t ColourType = 0;
    uint8_t InterlaceMethod = 0;
    std::vector<uint8_t> Palette;       // PLTE data: red, green, blue per entry
    std::vector<uint8_t> Transparency;  // tRNS data as readers apply it (see RawRowReader)

    PixelFormat Pixels() const { return {ColourType, BitDepth, InterlaceMethod}; }
};

// Reads a PNG file the strict way and hands out its rows as the file stores
// them (its own bit depth and byte order, unfiltered), pass by pass. Where
// the window's loader forgives, this one calls every fault damage: a wrong
// CRC on any chunk, a header that PNG does not allow, image data that ends
// early, runs on, or fails its checksum. A "tRNS" chunk counts as libpng
// takes it: one that libpng ignores (too long for the palette, or a second)
// is skipped, and a colour key keeps only the bits of the picture's depth.
// It holds two rows at a time. When given a list, it hands back every chunk
// it read (see ChunkWalker).
class RawRowReader {
  public:
    explicit RawRowReader(Stream& stream, const Limits& limits = {},
                          std::vector<FileChunk>* chunks = nullptr);
    RawRowReader(const RawRowReader&) = delete;
    RawRowReader& operator=(const RawRowReader&) = delete;

    // Reads the chunks up to the image data.
    PngErrorCode Open();
    // The next row in storage order, or null after the last row or on damage.
    const uint8_t* NextRow();
    // After the last row: the image data must end there with its checksum,
    // and the chunks after it must be whole up to "IEND".
    PngErrorCode Finish();

    // For the reader of an animated file, which walks on after the image
    // data itself: the image data of the picture (or frame) must end after
    // its last row; the walker then stands after its last chunk.
    PngErrorCode FinishImageData();
    // The walker stands in a chunk after the image data: a critical chunk no
    // reader can place is damage, any other is passed over.
    PngErrorCode PassOverChunk();
    // The walker stands in the first "fdAT" chunk of a frame of the given
    // size, stored in the header's format; NextRow then hands out its rows.
    PngErrorCode StartFrame(uint32_t width, uint32_t height, uint32_t& sequence);
    ChunkWalker& Walker() { return walker_; }

    const RawFormat& Format() const { return format_; }
    // Where the row NextRow returned lies in the picture.
    const Adam7Pass& Pass() const { return rows_->PassGeometry(); }
    int PassNumber() const { return rows_->Pass(); }
    uint32_t PictureRow() const { return rows_->PictureRow(); }
    uint32_t RowWidth() const { return rows_->RowWidth(); }
    PngErrorCode Error() const { return error_; }

  private:
    PngErrorCode ReadHeader();
    PngErrorCode TakeChunkBeforeImageData();
    PngErrorCode CheckFormat() const;
    PngErrorCode StartImageData(uint32_t width, uint32_t height, uint32_t* frameSequence);
    PngErrorCode ReadChunksAfterImageData();
    PngErrorCode Fail(PngErrorCode code);

    ChunkWalker walker_;
    Limits limits_;
    RawFormat format_;
    bool paletteSeen_ = false;
    std::optional<IdatReader> idat_;
    std::optional<RowDecoder> rows_;
    PngErrorCode error_ = NoError;
};

// Reads a whole PNG file the strict way: NoError when it is intact.
PngErrorCode CheckIntact(Stream& stream);

}  // namespace tavlo
