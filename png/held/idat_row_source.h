#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "png/codec/row_decoder.h"
#include "png/png_error.h"

namespace tavlo {

class Stream;

// The filtered rows of the window's loader: inflated from the compressed
// stream in as many "IDAT" chunks as it takes. At the end of a chunk's data
// it checks that chunk's CRC (when strictCrc) and steps into the next chunk,
// which must be "IDAT" (empty ones included). It forgives what the window
// forgives: the rows may end before the compressed stream does, and a file
// that ends early gives what it has. Its first failure is kept in Error().
class IdatRowSource : public FilteredRowSource {
  public:
    // The stream stands at the data of the first "IDAT" chunk, dataLength
    // bytes long; crc is the running CRC over its name.
    IdatRowSource(Stream& stream, uint32_t dataLength, uint32_t crc, bool strictCrc);
    ~IdatRowSource() override;
    IdatRowSource(const IdatRowSource&) = delete;
    IdatRowSource& operator=(const IdatRowSource&) = delete;

    // Makes the slice buffer; false when memory is short.
    bool Reserve();
    // Starts inflating; false (ZlibError) when zlib refuses.
    bool StartInflating();
    int32_t Fill(uint8_t* destination, uint32_t count) override;
    // Reads what is left of the current chunk's data into the running CRC,
    // so that the stream stands at that chunk's CRC however decoding ended.
    void SkipRestOfChunk();

    uint32_t Crc() const { return crc_; }
    PngErrorCode Error() const { return error_; }

  private:
    bool EnterNextChunk();
    uint32_t ReadSlice();
    int32_t Fail(PngErrorCode code);

    Stream& stream_;
    z_stream zlib_{};
    bool inflating_ = false;
    std::vector<uint8_t> slice_;
    uint64_t dataEnd_;
    uint32_t crc_;
    bool strictCrc_;
    PngErrorCode error_ = NoError;
};

}  // namespace tavlo
