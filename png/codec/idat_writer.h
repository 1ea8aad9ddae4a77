#pragma once

#include <cstdint>
#include <vector>

#include "png/codec/deflater.h"

namespace tavlo {

class Stream;

// Cuts compressed image data into "IDAT" chunks of chunkSize data bytes
// (the last one shorter, never empty) and writes them to a stream, or,
// without a stream, only counts the bytes they would take. Given
// frameSequence, the data is a frame's of an animated file: "fdAT" chunks,
// each opening with the sequence number it points at, which it counts on.
class IdatWriter : public CompressedSink {
  public:
    // chunkSize is kept between 1 and 2^31 - 1, as a chunk length must be.
    IdatWriter(Stream* stream, uint32_t chunkSize, uint32_t* frameSequence = nullptr);

    // False when the chunk buffer could not be made; nothing is written then.
    bool Ready() const { return stream_ == nullptr || !buffer_.empty(); }
    void Take(const uint8_t* bytes, size_t count) override;
    bool CountsOnly() const override { return stream_ == nullptr; }
    // Writes the last chunk.
    void Finish();
    // The bytes of the chunks the data taken so far makes, with their
    // lengths, names and CRCs: it grows with every byte taken.
    uint64_t Size() const;

  private:
    void WriteChunk();

    Stream* stream_;
    uint32_t* frameSequence_;
    uint32_t chunkSize_;
    std::vector<uint8_t> buffer_;
    uint32_t buffered_ = 0;
    uint64_t taken_ = 0;
};

}  // namespace tavlo
