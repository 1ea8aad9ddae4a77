#include "png/codec/compression.h"

#include <algorithm>
#include <new>

#include "platform/stream.h"
#include "png/codec/codec_stream.h"
#include "png/crc.h"

namespace tavlo {

namespace {

constexpr uint8_t kIdatName[4] = {'I', 'D', 'A', 'T'};

// Writes the full buffer as a chunk and makes it empty again.
void FlushBuffer(CodecStream& z) {
    const uint32_t size = uint32_t(z.Buffer.size());
    WriteIdatChunk(*z.Stream, z.Buffer.data(), size - z.Zlib.avail_out);
    z.Zlib.next_out = z.Buffer.data();
    z.Zlib.avail_out = size;
}

}  // namespace

bool StartCompression(CodecStream& z, Stream& stream, int level, uint32_t chunkSize) {
    // A chunk length must stay below 2^31, and an empty buffer would stall zlib.
    chunkSize = std::clamp<uint32_t>(chunkSize, 1, 0x7FFFFFFF);
    try {
        z.Buffer.resize(chunkSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    z.Zlib = z_stream{};
    z.Stream = &stream;
    z.Zlib.next_out = z.Buffer.data();
    z.Zlib.avail_out = chunkSize;
    if (deflateInit(&z.Zlib, std::clamp(level, 0, 9)) == Z_OK) return true;
    z.Buffer = {};
    return false;
}

void CompressPiece(CodecStream& z, const uint8_t* bytes, uint32_t count) {
    // zlib takes a non-const input pointer but never writes through it.
    z.Zlib.next_in = const_cast<uint8_t*>(bytes);
    z.Zlib.avail_in = count;
    while (z.Zlib.avail_in > 0) {
        if (deflate(&z.Zlib, Z_NO_FLUSH) == Z_STREAM_ERROR) return;
        if (z.Zlib.avail_out == 0) FlushBuffer(z);
    }
}

void FinishCompression(CodecStream& z) {
    z.Zlib.next_in = nullptr;
    z.Zlib.avail_in = 0;
    while (deflate(&z.Zlib, Z_FINISH) == Z_OK) {
        if (z.Zlib.avail_out < z.Buffer.size()) FlushBuffer(z);
    }
    if (z.Zlib.avail_out < z.Buffer.size()) FlushBuffer(z);
}

void EndCompression(CodecStream& z) {
    deflateEnd(&z.Zlib);
    z.Buffer = {};
}

void WriteIdatChunk(Stream& stream, const uint8_t* bytes, uint32_t count) {
    WriteUint32BigEndian(stream, count);
    stream.Write(kIdatName, 4);
    if (count > 0) stream.Write(bytes, count);
    WriteUint32BigEndian(
        stream, UpdateCrc(UpdateCrc(0xFFFFFFFFu, kIdatName, 4), bytes, count) ^ 0xFFFFFFFFu);
}

}  // namespace tavlo
