#include "png/codec/idat_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/big_endian.h"
#include "platform/stream.h"
#include "png/codec/crc.h"

namespace tavlo {

namespace {

constexpr uint8_t kIdatName[4] = {'I', 'D', 'A', 'T'};
constexpr uint8_t kFrameDataName[4] = {'f', 'd', 'A', 'T'};
// Length, name and CRC around every chunk's data.
constexpr uint64_t kChunkFraming = 12;
// The sequence number that opens a frame data chunk.
constexpr uint32_t kSequenceBytes = 4;

}  // namespace

IdatWriter::IdatWriter(Stream* stream, uint32_t chunkSize, uint32_t* frameSequence)
    : stream_(stream),
      frameSequence_(frameSequence),
      chunkSize_(
          std::clamp<uint32_t>(chunkSize, 1, 0x7FFFFFFF - (frameSequence ? kSequenceBytes : 0))) {
    if (!stream_) return;
    try {
        buffer_.resize(chunkSize_);
    } catch (const std::bad_alloc&) {
    }
}

void IdatWriter::Take(const uint8_t* bytes, size_t count) {
    taken_ += count;
    if (!stream_ || buffer_.empty()) return;
    while (count > 0) {
        const size_t piece = std::min<size_t>(count, chunkSize_ - buffered_);
        std::memcpy(buffer_.data() + buffered_, bytes, piece);
        buffered_ += uint32_t(piece);
        bytes += piece;
        count -= piece;
        if (buffered_ == chunkSize_) WriteChunk();
    }
}

void IdatWriter::Finish() {
    if (stream_ && buffered_ > 0) WriteChunk();
}

uint64_t IdatWriter::Size() const {
    const uint64_t chunks = (taken_ + chunkSize_ - 1) / chunkSize_;
    return taken_ + (kChunkFraming + (frameSequence_ ? kSequenceBytes : 0)) * chunks;
}

void IdatWriter::WriteChunk() {
    const uint8_t* name = frameSequence_ ? kFrameDataName : kIdatName;
    uint8_t sequence[kSequenceBytes] = {};
    const uint32_t prefix = frameSequence_ ? kSequenceBytes : 0;
    if (frameSequence_) PutBigEndian32(sequence, (*frameSequence_)++);
    WriteUint32BigEndian(*stream_, buffered_ + prefix);
    stream_->Write(name, 4);
    stream_->Write(sequence, prefix);
    stream_->Write(buffer_.data(), buffered_);
    const uint32_t crc = UpdateCrc(UpdateCrc(UpdateCrc(0xFFFFFFFFu, name, 4), sequence, prefix),
                                   buffer_.data(), buffered_);
    WriteUint32BigEndian(*stream_, crc ^ 0xFFFFFFFFu);
    buffered_ = 0;
}

}  // namespace tavlo
