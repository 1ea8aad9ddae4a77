#pragma once

#include <cstdint>
#include <vector>

#include "png/codec/raw_rows.h"
#include "png/codec/same_picture.h"
#include "png/idat_chunk.h"

namespace tavlo {

class IhdrChunk;
class PngImage;

// The rows of a strict reader that has opened the file a load reads: the
// image data loader places them into the held picture instead of inflating
// the image data a second time.
struct StrictRows {
    explicit StrictRows(RawRowReader& reader) : Reader(reader) {}

    RawRowReader& Reader;
    // Every row was placed, and the held picture gives each back, as it is
    // written, with the file's own pixels: it holds the file's picture.
    bool Exact = false;
};

// Places every row the reader hands out into the held picture of the chunk's
// image, whose header must hold a picture (see HoldsPicture), and checks each
// against what the held picture gives back. Stops at damage, which the
// reader keeps; false when memory is short.
bool PlaceStrictRows(IdatChunk& chunk, StrictRows& rows);

// The format the held picture of a file is written in: the file's own, with
// 2-bit samples held and written as 4-bit ones (a grey key along with them).
RawFormat HeldFormat(const RawFormat& file);

// The held picture's rows as they are written, in HeldFormat of the file it
// was read from: what a file made from it must show. It reads the picture
// and the inverse gamma table only, so the plan may work on the rest of the
// image meanwhile.
class HeldPictureRows : public PictureRows {
  public:
    HeldPictureRows(PngImage& image, const RawFormat& file);

    const RawFormat& Format() const override { return format_; }
    const uint8_t* Row(uint32_t y) override;

  private:
    const IhdrChunk& header_;
    IdatChunk chunk_;
    RawFormat format_;
    std::vector<uint8_t> row_;
};

}  // namespace tavlo
