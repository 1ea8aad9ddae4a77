#include "png/codec/idat_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/stream.h"
#include "png/codec/crc.h"

namespace tavlo {

namespace {

constexpr uint8_t kIdatName[4] = {'I', 'D', 'A', 'T'};
// Length, name and CRC around every chunk's data.
constexpr uint64_t kChunkFraming = 12;

}  // namespace

IdatWriter::IdatWriter(Stream* stream, uint32_t chunkSize)
    : stream_(stream), chunkSize_(std::clamp<uint32_t>(chunkSize, 1, 0x7FFFFFFF)) {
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
    return taken_ + kChunkFraming * chunks;
}

void IdatWriter::WriteChunk() {
    WriteUint32BigEndian(*stream_, buffered_);
    stream_->Write(kIdatName, 4);
    stream_->Write(buffer_.data(), buffered_);
    WriteUint32BigEndian(
        *stream_,
        UpdateCrc(UpdateCrc(0xFFFFFFFFu, kIdatName, 4), buffer_.data(), buffered_) ^ 0xFFFFFFFFu);
    buffered_ = 0;
}

}  // namespace tavlo
