#include "png/codec/raw_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/big_endian.h"
#include "platform/stream.h"
#include "png/crc.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// PNG's four-byte numbers stay below 2^31.
constexpr uint32_t kMaxPngNumber = 0x7FFFFFFF;
constexpr size_t kInputSize = 65536;

bool IsName(const uint8_t name[4], const char* text) {
    return std::memcmp(name, text, 4) == 0;
}

// Critical chunks have an upper-case first letter: a reader that does not
// know one cannot show the picture.
bool IsCritical(const uint8_t name[4]) {
    return (name[0] & 0x20) == 0;
}

// The length a tRNS chunk has where it means something for this colour type.
bool TransparencyFits(const RawFormat& format, uint32_t length) {
    switch (format.ColourType) {
        case 0: return length == 2;
        case 2: return length == 6;
        case 3: return length >= 1 && length <= 256;
        default: return false;
    }
}

}  // namespace

RawRowReader::RawRowReader(Stream& stream, const Limits& limits)
    : stream_(stream), limits_(limits) {}

RawRowReader::~RawRowReader() {
    if (zlibReady_) inflateEnd(&zlib_);
}

PngErrorCode RawRowReader::Fail(PngErrorCode code) {
    if (error_ == NoError) error_ = code;
    return error_;
}

bool RawRowReader::Damaged(PngErrorCode code) {
    Fail(code);
    return false;
}

PngErrorCode RawRowReader::Open() {
    uint8_t signature[8] = {};
    if (!ReadExactly(stream_, signature, 8) || std::memcmp(signature, PngSignature, 8) != 0) {
        return Fail(InvalidHeader);
    }
    try {
        input_.resize(kInputSize);
    } catch (const std::bad_alloc&) {
        return Fail(SizeExceedsRange);
    }
    if (ReadChunkHeader() != NoError) return error_;
    if (!IsName(chunkName_, "IHDR")) return Fail(IhdrNotFirst);
    if (chunkLength_ != 13) return Fail(InvalidIhdr);
    std::vector<uint8_t> header;
    if (ReadWholeChunk(&header) != NoError) return error_;
    format_.Width = ReadBigEndian32(header.data());
    format_.Height = ReadBigEndian32(header.data() + 4);
    format_.BitDepth = header[8];
    format_.ColourType = header[9];
    format_.InterlaceMethod = header[12];
    if (header[10] != 0) return Fail(UnknownCompression);
    if (header[11] != 0) return Fail(InvalidIhdr);
    if (const PngErrorCode fault = CheckFormat(); fault != NoError) return Fail(fault);
    for (;;) {
        if (ReadChunkHeader() != NoError) return error_;
        if (IsName(chunkName_, "IDAT")) break;
        if (TakeChunkBeforeImageData() != NoError) return error_;
    }
    if (format_.ColourType == 3 && format_.Palette.empty()) return Fail(InvalidPalette);
    if (inflateInit(&zlib_) != Z_OK) return Fail(ZlibError);
    zlibReady_ = true;
    const RawFormat& f = format_;
    if (RowBytesOf(f.Width, f.ColourType, f.BitDepth) + 1 > limits_.PictureBytes)
        return Fail(SizeExceedsRange);
    rows_.emplace(f.Width, f.Height, f.ColourType, f.BitDepth, f.InterlaceMethod);
    if (!rows_->Reserve()) return Fail(SizeExceedsRange);
    return NoError;
}

PngErrorCode RawRowReader::CheckFormat() const {
    const RawFormat& f = format_;
    if (f.Width == 0 || f.Height == 0 || f.Width > kMaxPngNumber || f.Height > kMaxPngNumber) {
        return InvalidIhdr;
    }
    if (!IsValidDepthForType(f.ColourType, f.BitDepth)) return InvalidIhdr;
    if (f.InterlaceMethod > 1) return UnknownInterlaceMethod;
    return NoError;
}

PngErrorCode RawRowReader::ReadChunkHeader() {
    uint8_t head[8];
    if (!ReadExactly(stream_, head, 8)) return Fail(UnexpectedEndOfImage);
    chunkLength_ = ReadBigEndian32(head);
    std::memcpy(chunkName_, head + 4, 4);
    if (chunkLength_ > limits_.ChunkBytes || uint64_t(chunkLength_) + 4 > stream_.Remaining()) {
        return Fail(UnexpectedEndOfImage);
    }
    crc_ = UpdateCrc(0xFFFFFFFFu, chunkName_, 4);
    chunkLeft_ = chunkLength_;
    return NoError;
}

PngErrorCode RawRowReader::ReadWholeChunk(std::vector<uint8_t>* keep) {
    if (keep) keep->resize(chunkLeft_);
    for (uint32_t at = 0; chunkLeft_ > 0;) {
        uint8_t* into = keep ? keep->data() + at : input_.data();
        const size_t piece = keep ? chunkLeft_ : std::min<size_t>(chunkLeft_, input_.size());
        if (!ReadExactly(stream_, into, piece)) return Fail(UnexpectedEndOfImage);
        crc_ = UpdateCrc(crc_, into, piece);
        chunkLeft_ -= uint32_t(piece);
        at += uint32_t(piece);
    }
    uint8_t stored[4];
    if (!ReadExactly(stream_, stored, 4)) return Fail(UnexpectedEndOfImage);
    if (ReadBigEndian32(stored) != (crc_ ^ 0xFFFFFFFFu)) return Fail(InvalidCrc);
    return NoError;
}

PngErrorCode RawRowReader::TakeChunkBeforeImageData() {
    if (IsName(chunkName_, "IEND")) return Fail(NoImageData);
    if (IsName(chunkName_, "IHDR")) return Fail(InvalidIhdr);
    if (IsName(chunkName_, "PLTE")) {
        // A second palette is a chunk no reader can place.
        if (paletteSeen_) return Fail(UnknownCriticalChunk);
        paletteSeen_ = true;
        if (chunkLength_ == 0 || chunkLength_ % 3 != 0 || chunkLength_ > 768)
            return Fail(InvalidPalette);
        // Only a palette picture takes its colours from it; elsewhere it is a suggestion.
        return ReadWholeChunk(format_.ColourType == 3 ? &format_.Palette : nullptr);
    }
    if (IsName(chunkName_, "tRNS")) {
        const bool fits = TransparencyFits(format_, chunkLength_);
        return ReadWholeChunk(fits ? &format_.Transparency : nullptr);
    }
    if (IsCritical(chunkName_)) return Fail(UnknownCriticalChunk);
    return ReadWholeChunk(nullptr);
}

const uint8_t* RawRowReader::NextRow() {
    if (error_ != NoError || !zlibReady_ || !rows_->Next(*this)) return nullptr;
    if (rows_->FilterType() > 4) {
        Fail(ZlibError);
        return nullptr;
    }
    return rows_->Row();
}

int32_t RawRowReader::Fill(uint8_t* destination, uint32_t count) {
    zlib_.next_out = destination;
    zlib_.avail_out = count;
    while (zlib_.avail_out > 0) {
        if (zlibEnded_) {
            Fail(UnexpectedEndOfImage);
            return -1;
        }
        if (zlib_.avail_in == 0 && !RefillInput()) return -1;
        const int result = inflate(&zlib_, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            zlibEnded_ = true;
        } else if (result != Z_OK) {
            Fail(ZlibError);
            return -1;
        }
    }
    return int32_t(count);
}

// Moves on to the next slice of image data, through as many "IDAT" chunks as
// it takes; false when the image data ends.
bool RawRowReader::RefillInput() {
    while (chunkLeft_ == 0) {
        uint8_t stored[4];
        if (!ReadExactly(stream_, stored, 4)) return Damaged(UnexpectedEndOfImage);
        if (ReadBigEndian32(stored) != (crc_ ^ 0xFFFFFFFFu)) return Damaged(InvalidCrc);
        if (ReadChunkHeader() != NoError) return false;
        if (!IsName(chunkName_, "IDAT")) return Damaged(UnexpectedEndOfImage);
    }
    const size_t piece = std::min<size_t>(chunkLeft_, input_.size());
    if (!ReadExactly(stream_, input_.data(), piece)) return Damaged(UnexpectedEndOfImage);
    crc_ = UpdateCrc(crc_, input_.data(), piece);
    chunkLeft_ -= uint32_t(piece);
    zlib_.next_in = input_.data();
    zlib_.avail_in = uint32_t(piece);
    return true;
}

PngErrorCode RawRowReader::Finish() {
    while (NextRow()) {
    }
    if (error_ != NoError) return error_;
    if (!zlibReady_) return Fail(NoImageData);
    // Rows complete, the compressed data must end now, with its checksum.
    while (!zlibEnded_) {
        uint8_t extra;
        zlib_.next_out = &extra;
        zlib_.avail_out = 1;
        if (zlib_.avail_in == 0 && !RefillInput()) return error_;
        const int result = inflate(&zlib_, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            zlibEnded_ = true;
        else if (result != Z_OK)
            return Fail(ZlibError);
        if (zlib_.avail_out == 0) return Fail(ZlibError);
    }
    // Bytes after the end of the compressed data are no part of the picture.
    if (ReadWholeChunk(nullptr) != NoError) return error_;
    for (;;) {
        if (ReadChunkHeader() != NoError) return error_;
        const bool end = IsName(chunkName_, "IEND");
        if (!end && IsCritical(chunkName_) && !IsName(chunkName_, "IDAT") &&
            !IsName(chunkName_, "PLTE")) {
            return Fail(UnknownCriticalChunk);
        }
        if (ReadWholeChunk(nullptr) != NoError || end) return error_;
    }
}

PngErrorCode CheckIntact(Stream& stream) {
    RawRowReader reader(stream);
    if (reader.Open() != NoError) return reader.Error();
    return reader.Finish();
}

}  // namespace tavlo
