#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "png/codec/png_error.h"
#include "png/codec/row_decoder.h"

namespace tavlo {

class ChunkWalker;

// The filtered rows of a picture, inflated from the compressed stream in as
// many "IDAT" chunks as it takes, through the walker, which stands in the
// first one. At the end of a chunk's data it checks that chunk's CRC (as the
// walker checks CRCs) and steps into the next chunk, which must be "IDAT"
// (empty ones included). The walker's leniency says what a fault is:
//   strict: the data must not end before the rows do, nor the compressed
//     stream before the data; ExpectEnd then checks that it ends there;
//   forgiving: the rows may end before the compressed stream does, and a
//     file that ends early gives what it has.
// Its first failure is kept in Error().
// A frame of an animated file keeps its compressed stream in "fdAT" chunks
// instead, each opening with the file's next sequence number: given
// frameSequence, the reader takes those, and every number must be the one
// it points at, which it counts on (InvalidAnimation otherwise).
class IdatReader : public FilteredRowSource {
  public:
    explicit IdatReader(ChunkWalker& walker, uint32_t* frameSequence = nullptr);
    ~IdatReader() override;
    IdatReader(const IdatReader&) = delete;
    IdatReader& operator=(const IdatReader&) = delete;

    // Makes the slice buffer; false when memory is short.
    bool Reserve();
    // Starts inflating; false (ZlibError) when zlib refuses.
    bool StartInflating();
    int32_t Fill(uint8_t* destination, uint32_t count) override;
    // After the last row: the compressed stream must end now, with its
    // checksum, and the walker then stands after the chunk it ends in.
    PngErrorCode ExpectEnd();
    // Reads what is left of the current chunk's data, so that the walker
    // stands at that chunk's CRC however decoding ended.
    void SkipRestOfChunk();

    PngErrorCode Error() const { return error_; }

  private:
    // The next slice of compressed data, through as many chunks as it takes;
    // 0 when the file ended (forgiving) or on failure.
    uint32_t ReadSlice();
    // ReadSlice into the inflater's input; false when nothing came.
    bool Refill();
    bool EnterNextChunk();
    // Reads the sequence number that opens a frame data chunk.
    bool TakeSequenceNumber();
    int32_t Fail(PngErrorCode code);

    ChunkWalker& walker_;
    uint32_t* frameSequence_;
    // The chunk entered last still has its sequence number to give.
    bool sequenceDue_;
    z_stream zlib_{};
    bool inflating_ = false;
    bool ended_ = false;
    std::vector<uint8_t> slice_;
    PngErrorCode error_ = NoError;
};

}  // namespace tavlo
