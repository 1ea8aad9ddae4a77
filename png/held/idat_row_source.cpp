#include "png/held/idat_row_source.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/stream.h"
#include "png/crc.h"

namespace tavlo {

namespace {

// Compressed data is read in slices of this size: the largest chunk this
// program writes.
constexpr uint32_t kIdatSliceSize = 65535;

}  // namespace

IdatRowSource::IdatRowSource(Stream& stream, uint32_t dataLength, uint32_t crc, bool strictCrc)
    : stream_(stream), dataEnd_(stream.Position() + dataLength), crc_(crc), strictCrc_(strictCrc) {}

IdatRowSource::~IdatRowSource() {
    if (inflating_) inflateEnd(&zlib_);
}

int32_t IdatRowSource::Fail(PngErrorCode code) {
    if (error_ == NoError) error_ = code;
    return -1;
}

bool IdatRowSource::Reserve() {
    try {
        slice_.assign(kIdatSliceSize, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool IdatRowSource::StartInflating() {
    inflating_ = inflateInit(&zlib_) == Z_OK;
    if (!inflating_) Fail(ZlibError);
    return inflating_;
}

// Leaves the used-up chunk and enters the next one. A damaged file may hold
// empty "IDAT" chunks between the others; each step consumes a chunk header,
// so the stream's end stops the walk.
bool IdatRowSource::EnterNextChunk() {
    const uint32_t stored = ReadUint32BigEndian(stream_);
    if (strictCrc_ && stored != (crc_ ^ 0xFFFFFFFFu)) {
        Fail(InvalidCrc);
        return false;
    }
    const uint32_t length = ReadUint32BigEndian(stream_);
    uint8_t name[4] = {};
    stream_.Read(name, 4);
    if (std::memcmp(name, "IDAT", 4) != 0) {
        Fail(MissingMultipleIdat);
        return false;
    }
    crc_ = UpdateCrc(0xFFFFFFFFu, name, 4);
    dataEnd_ = stream_.Position() + length;
    return true;
}

// The next slice of the chunk's data, never past its end; 0 when the file ended.
uint32_t IdatRowSource::ReadSlice() {
    const uint64_t position = stream_.Position();
    const uint64_t left = dataEnd_ > position ? dataEnd_ - position : 0;
    const size_t wanted = size_t(std::min<uint64_t>(left, slice_.size()));
    const size_t got = wanted ? stream_.Read(slice_.data(), wanted) : 0;
    crc_ = UpdateCrc(crc_, slice_.data(), got);
    return uint32_t(got);
}

int32_t IdatRowSource::Fill(uint8_t* destination, uint32_t count) {
    zlib_.next_out = destination;
    zlib_.avail_out = count;
    while (zlib_.avail_out > 0) {
        while (zlib_.avail_in == 0 && stream_.Position() == dataEnd_) {
            if (!EnterNextChunk()) return -1;
        }
        if (zlib_.avail_in == 0) {
            const uint32_t got = ReadSlice();
            if (got == 0) return int32_t(count - zlib_.avail_out);
            zlib_.next_in = slice_.data();
            zlib_.avail_in = got;
        }
        const int result = inflate(&zlib_, Z_NO_FLUSH);
        // The compressed stream may end early; with data of the chunk still
        // unread that is damage, and inflating again would make no progress.
        const bool endedEarly = result == Z_STREAM_END && zlib_.avail_out > 0 && zlib_.avail_in > 0;
        if ((result != Z_OK && result != Z_STREAM_END) || endedEarly) return Fail(ZlibError);
    }
    return int32_t(count);
}

void IdatRowSource::SkipRestOfChunk() {
    while (ReadSlice() > 0) {
    }
}

}  // namespace tavlo
