#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "png/codec/row_decoder.h"
#include "png/codec/row_walk.h"
#include "png/limits.h"
#include "png/png_error.h"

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
    std::vector<uint8_t> Transparency;  // tRNS data as stored
};

// Reads a PNG file the strict way and hands out its rows as the file stores
// them (its own bit depth and byte order, unfiltered), pass by pass. Where
// the window's loader forgives, this one calls every fault damage: a wrong
// CRC on any chunk, a header that PNG does not allow, image data that ends
// early, runs on, or fails its checksum. It holds two rows at a time.
class RawRowReader : private FilteredRowSource {
  public:
    explicit RawRowReader(Stream& stream, const Limits& limits = {});
    ~RawRowReader();
    RawRowReader(const RawRowReader&) = delete;
    RawRowReader& operator=(const RawRowReader&) = delete;

    // Reads the chunks up to the image data.
    PngErrorCode Open();
    // The next row in storage order, or null after the last row or on damage.
    const uint8_t* NextRow();
    // After the last row: the image data must end there with its checksum,
    // and the chunks after it must be whole up to "IEND".
    PngErrorCode Finish();

    const RawFormat& Format() const { return format_; }
    // Where the row NextRow returned lies in the picture.
    const Adam7Pass& Pass() const { return rows_->PassGeometry(); }
    int PassNumber() const { return rows_->Pass(); }
    uint32_t PictureRow() const { return rows_->PictureRow(); }
    uint32_t RowWidth() const { return rows_->RowWidth(); }
    PngErrorCode Error() const { return error_; }

  private:
    PngErrorCode ReadChunkHeader();
    PngErrorCode ReadWholeChunk(std::vector<uint8_t>* keep);
    PngErrorCode TakeChunkBeforeImageData();
    PngErrorCode CheckFormat() const;
    int32_t Fill(uint8_t* destination, uint32_t count) override;
    bool RefillInput();
    PngErrorCode Fail(PngErrorCode code);
    // Fail, for the steps that answer whether they could go on.
    bool Damaged(PngErrorCode code);

    Stream& stream_;
    Limits limits_;
    RawFormat format_;
    z_stream zlib_{};
    bool paletteSeen_ = false;
    bool zlibReady_ = false;
    bool zlibEnded_ = false;
    std::vector<uint8_t> input_;
    std::optional<RowDecoder> rows_;
    // The chunk being read.
    uint32_t chunkLength_ = 0;
    uint8_t chunkName_[4] = {};
    uint32_t chunkLeft_ = 0;
    uint32_t crc_ = 0;
    PngErrorCode error_ = NoError;
};

// Reads a whole PNG file the strict way: NoError when it is intact.
PngErrorCode CheckIntact(Stream& stream);

}  // namespace tavlo
