#include "png/codec/row_reader.h"

#include <algorithm>

#include "platform/stream.h"
#include "png/codec/codec_stream.h"
#include "png/crc.h"
#include "png/idat_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// Leaves the used-up chunk and enters the next one. A damaged file may hold
// empty "IDAT" chunks between the others; each step consumes a chunk header,
// so the stream's end stops the walk.
bool EnterNextChunk(IdatChunk& chunk, Stream& stream, uint32_t& crc) {
    PngImage& image = *chunk.Owner;
    const uint32_t stored = ReadUint32BigEndian(stream);
    if (image.StrictCrc && stored != (crc ^ 0xFFFFFFFFu)) {
        image.ErrorCode = InvalidCrc;
        return false;
    }
    const uint32_t length = ReadUint32BigEndian(stream);
    uint8_t name[4] = {};
    stream.Read(name, 4);
    if (name[0] != 'I' || name[1] != 'D' || name[2] != 'A' || name[3] != 'T') {
        image.ErrorCode = MissingMultipleIdat;
        return false;
    }
    crc = UpdateCrc(0xFFFFFFFFu, name, 4);
    chunk.DataEnd = stream.Position() + length;
    return true;
}

// The next slice of the chunk's data, never past its end; 0 when the file ended.
uint32_t ReadSlice(IdatChunk& chunk, CodecStream& z, uint32_t& crc) {
    const uint64_t position = z.Stream->Position();
    const uint64_t left = chunk.DataEnd > position ? chunk.DataEnd - position : 0;
    const size_t wanted = size_t(std::min<uint64_t>(left, z.Buffer.size()));
    const size_t got = wanted ? z.Stream->Read(z.Buffer.data(), wanted) : 0;
    crc = UpdateCrc(crc, z.Buffer.data(), got);
    return uint32_t(got);
}

}  // namespace

int32_t ReadRowData(IdatChunk& chunk, CodecStream& z, uint8_t* destination, uint32_t& crc,
                    uint32_t count) {
    PngImage& image = *chunk.Owner;
    z.Zlib.next_out = destination;
    z.Zlib.avail_out = count;
    while (z.Zlib.avail_out > 0) {
        while (z.Zlib.avail_in == 0 && z.Stream->Position() == chunk.DataEnd) {
            if (!EnterNextChunk(chunk, *z.Stream, crc)) return -1;
        }
        if (z.Zlib.avail_in == 0) {
            const uint32_t got = ReadSlice(chunk, z, crc);
            if (got == 0) return int32_t(count - z.Zlib.avail_out);
            z.Zlib.next_in = z.Buffer.data();
            z.Zlib.avail_in = got;
        }
        const int result = inflate(&z.Zlib, Z_NO_FLUSH);
        // The compressed stream may end early; with data of the chunk still
        // unread that is damage, and inflating again would make no progress.
        const bool endedEarly =
            result == Z_STREAM_END && z.Zlib.avail_out > 0 && z.Zlib.avail_in > 0;
        if ((result != Z_OK && result != Z_STREAM_END) || endedEarly) {
            image.ErrorCode = ZlibError;
            return -1;
        }
    }
    return int32_t(count);
}

void FinishChunkData(IdatChunk& chunk, CodecStream& z, uint32_t& crc) {
    while (ReadSlice(chunk, z, crc) > 0) {
    }
}

}  // namespace tavlo
