#include "png/codec/idat_reader.h"

#include <algorithm>
#include <new>

#include "platform/big_endian.h"
#include "png/codec/chunk_walker.h"

namespace tavlo {

namespace {

// Compressed data is read in slices of this size: the largest chunk this
// program writes.
constexpr uint32_t kSliceSize = 65535;

}  // namespace

IdatReader::IdatReader(ChunkWalker& walker, uint32_t* frameSequence)
    : walker_(walker), frameSequence_(frameSequence), sequenceDue_(frameSequence != nullptr) {}

IdatReader::~IdatReader() {
    if (inflating_) inflateEnd(&zlib_);
}

int32_t IdatReader::Fail(PngErrorCode code) {
    if (error_ == NoError) error_ = code;
    return -1;
}

bool IdatReader::Reserve() {
    try {
        slice_.assign(kSliceSize, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool IdatReader::StartInflating() {
    inflating_ = inflateInit(&zlib_) == Z_OK;
    if (!inflating_) Fail(ZlibError);
    return inflating_;
}

// Leaves the used-up chunk and enters the next one. A damaged file may hold
// empty "IDAT" chunks between the others; each step consumes a chunk header,
// so the file's end stops the walk.
bool IdatReader::EnterNextChunk() {
    if (const PngErrorCode fault = walker_.EndChunk(); fault != NoError) {
        Fail(fault);
        return false;
    }
    if (walker_.NextChunkIs(frameSequence_ ? "fdAT" : "IDAT")) {
        sequenceDue_ = frameSequence_ != nullptr;
        return true;
    }
    Fail(walker_.IsStrict() ? UnexpectedEndOfImage : MissingMultipleIdat);
    return false;
}

bool IdatReader::TakeSequenceNumber() {
    sequenceDue_ = false;
    uint8_t number[4] = {};
    if (walker_.DataLeft() < 4 || walker_.ReadPiece(number, 4) != 4 ||
        ReadBigEndian32(number) != *frameSequence_) {
        Fail(InvalidAnimation);
        return false;
    }
    ++*frameSequence_;
    return true;
}

uint32_t IdatReader::ReadSlice() {
    for (;;) {
        if (sequenceDue_ && !TakeSequenceNumber()) return 0;
        if (walker_.DataLeft() > 0) break;
        if (!EnterNextChunk()) return 0;
    }
    const size_t wanted = std::min<size_t>(walker_.DataLeft(), slice_.size());
    const size_t got = walker_.ReadPiece(slice_.data(), wanted);
    if (got < wanted && walker_.IsStrict()) {
        Fail(UnexpectedEndOfImage);
        return 0;
    }
    return uint32_t(got);
}

bool IdatReader::Refill() {
    const uint32_t got = ReadSlice();
    zlib_.next_in = slice_.data();
    zlib_.avail_in = got;
    return got > 0;
}

int32_t IdatReader::Fill(uint8_t* destination, uint32_t count) {
    const bool strict = walker_.IsStrict();
    zlib_.next_out = destination;
    zlib_.avail_out = count;
    while (zlib_.avail_out > 0) {
        if (strict && ended_) return Fail(UnexpectedEndOfImage);
        if (zlib_.avail_in == 0 && !Refill())
            return error_ != NoError ? -1 : int32_t(count - zlib_.avail_out);
        const int result = inflate(&zlib_, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // Forgiving, the stream may end early; with data of the chunk
            // still unread that is damage, and inflating again would make no
            // progress.
            if (!strict && zlib_.avail_out > 0 && zlib_.avail_in > 0) return Fail(ZlibError);
            ended_ = true;
        } else if (result != Z_OK) {
            return Fail(ZlibError);
        }
    }
    return int32_t(count);
}

PngErrorCode IdatReader::ExpectEnd() {
    while (!ended_ && error_ == NoError) {
        uint8_t extra;
        zlib_.next_out = &extra;
        zlib_.avail_out = 1;
        if (zlib_.avail_in == 0 && !Refill()) break;
        const int result = inflate(&zlib_, Z_NO_FLUSH);
        ended_ = result == Z_STREAM_END;
        // A byte more than the rows took, or broken data, is damage.
        if ((result != Z_OK && !ended_) || zlib_.avail_out == 0) Fail(ZlibError);
    }
    // Bytes after the end of the compressed data are no part of the picture.
    if (error_ == NoError) {
        if (const PngErrorCode fault = walker_.SkipChunk(); fault != NoError) Fail(fault);
    }
    return error_;
}

void IdatReader::SkipRestOfChunk() {
    while (walker_.ReadPiece(slice_.data(), slice_.size()) > 0) {
    }
}

}  // namespace tavlo
