#include "png/codec/chunk_walker.h"

#include <algorithm>
#include <cstring>

#include "platform/big_endian.h"
#include "platform/stream.h"
#include "png/codec/crc.h"
#include "png/codec/signature.h"

namespace tavlo {

namespace {

// A strict walk passes over a chunk in pieces of this size.
constexpr size_t kSkipPieceSize = 65536;

}  // namespace

std::string_view ChunkNameOf(const uint8_t name[4]) {
    size_t length = 0;
    while (length < 4 && name[length] != 0) ++length;
    return std::string_view(reinterpret_cast<const char*>(name), length);
}

ChunkWalker::ChunkWalker(Stream& stream, Leniency leniency, const Limits& limits, bool checkCrc)
    : stream_(stream),
      leniency_(leniency),
      limits_(limits),
      checkCrc_(checkCrc || leniency == Leniency::Strict) {}

PngErrorCode ChunkWalker::ReadSignature() {
    uint8_t signature[8] = {};
    if (!ReadExactly(stream_, signature, 8) || std::memcmp(signature, PngSignature, 8) != 0)
        return InvalidHeader;
    return NoError;
}

PngErrorCode ChunkWalker::ReadHead(uint32_t& length, uint8_t name[4]) {
    uint8_t head[8] = {};
    if (leniency_ == Leniency::Forgiving) {
        // A name cut short by the end of the file reads as zeros.
        if (stream_.Read(head, 4) < 4) return UnexpectedEndOfImage;
        stream_.Read(head + 4, 4);
    } else if (!ReadExactly(stream_, head, 8)) {
        return UnexpectedEndOfImage;
    }
    length = ReadBigEndian32(head);
    std::memcpy(name, head + 4, 4);
    if (leniency_ == Leniency::Strict &&
        (length > limits_.ChunkBytes || uint64_t(length) + 4 > stream_.Remaining())) {
        return UnexpectedEndOfImage;
    }
    return NoError;
}

void ChunkWalker::Enter(uint32_t length, const uint8_t name[4]) {
    std::memcpy(name_, name, 4);
    length_ = left_ = length;
    crc_ = UpdateCrc(0xFFFFFFFFu, name_, 4);
    if (handedBack_) handedBack_->push_back({{name[0], name[1], name[2], name[3]}, {}});
}

PngErrorCode ChunkWalker::NextChunk() {
    uint32_t length = 0;
    uint8_t name[4] = {};
    if (const PngErrorCode fault = ReadHead(length, name); fault != NoError) return fault;
    Enter(length, name);
    return NoError;
}

bool ChunkWalker::NextChunkIs(const char* name) {
    uint32_t length = 0;
    uint8_t next[4] = {};
    if (ReadHead(length, next) != NoError || std::memcmp(next, name, 4) != 0) return false;
    Enter(length, next);
    return true;
}

std::string_view ChunkWalker::NameText() const {
    return ChunkNameOf(name_);
}

bool ChunkWalker::Is(const char* name) const {
    return std::memcmp(name_, name, 4) == 0;
}

bool ChunkWalker::DataFits() const {
    return left_ <= limits_.ChunkBytes && left_ <= stream_.Remaining();
}

void ChunkWalker::HandBackData(const uint8_t* data) {
    if (handedBack_ && left_ == length_) handedBack_->back().Data.assign(data, data + length_);
}

PngErrorCode ChunkWalker::ReadData(uint8_t* into) {
    // An empty chunk's data may have no buffer at all: nothing is read.
    if (left_ > 0 && !ReadExactly(stream_, into, left_) && leniency_ == Leniency::Strict)
        return UnexpectedEndOfImage;
    crc_ = UpdateCrc(crc_, into, left_);
    HandBackData(into);
    left_ = 0;
    return EndChunk();
}

PngErrorCode ChunkWalker::ReadData(std::vector<uint8_t>& into) {
    into.resize(left_);
    return ReadData(into.data());
}

size_t ChunkWalker::ReadPiece(uint8_t* into, size_t count) {
    const size_t got = stream_.Read(into, std::min<size_t>(count, left_));
    crc_ = UpdateCrc(crc_, into, got);
    left_ -= uint32_t(got);
    return got;
}

PngErrorCode ChunkWalker::EndChunk() {
    uint8_t stored[4] = {};
    if (leniency_ == Leniency::Strict) {
        if (!ReadExactly(stream_, stored, 4)) return UnexpectedEndOfImage;
    } else {
        stream_.Read(stored, 4);
    }
    if (checkCrc_ && ReadBigEndian32(stored) != (crc_ ^ 0xFFFFFFFFu)) return InvalidCrc;
    return NoError;
}

PngErrorCode ChunkWalker::SkipChunk() {
    if (leniency_ == Leniency::Forgiving) {
        // Past the end the next length read finds nothing.
        const uint64_t next = stream_.Position() + uint64_t(left_) + 4;
        if (!stream_.SetPosition(next)) stream_.SetPosition(stream_.Size());
        left_ = 0;
        return NoError;
    }
    if (handedBack_ && left_ == length_) {
        std::vector<uint8_t> data;
        return ReadData(data);
    }
    std::vector<uint8_t> piece(std::min<size_t>(left_, kSkipPieceSize));
    while (left_ > 0) {
        const size_t wanted = std::min<size_t>(left_, piece.size());
        if (ReadPiece(piece.data(), wanted) != wanted) return UnexpectedEndOfImage;
    }
    return EndChunk();
}

}  // namespace tavlo
