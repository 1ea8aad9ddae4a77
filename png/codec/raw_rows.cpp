#include "png/codec/raw_rows.h"

#include "platform/big_endian.h"

namespace tavlo {

namespace {

// PNG's four-byte numbers stay below 2^31.
constexpr uint32_t kMaxPngNumber = 0x7FFFFFFF;

// Critical chunks have an upper-case first letter: a reader that does not
// know one cannot show the picture.
bool IsCritical(const uint8_t name[4]) {
    return (name[0] & 0x20) == 0;
}

// The length a tRNS chunk has where readers apply it. libpng and libspng
// ignore one that has more entries than the palette read before it, and
// show the picture opaque; so does this reader.
bool TransparencyFits(const RawFormat& format, uint32_t length) {
    switch (format.ColourType) {
        case 0: return length == 2;
        case 2: return length == 6;
        case 3: return length >= 1 && length <= format.Palette.size() / 3;
        default: return false;
    }
}

// Below 16 bits libpng matches only the low bits of a colour key, which are
// all that a sample can hold; browsers do the same. The key is kept so.
void KeepKeyBitsOfDepth(RawFormat& format) {
    if (format.ColourType == 3 || format.BitDepth == 16) return;
    for (size_t i = 0; i + 1 < format.Transparency.size(); i += 2) {
        format.Transparency[i] = 0;
        format.Transparency[i + 1] &= uint8_t((1u << format.BitDepth) - 1);
    }
}

}  // namespace

RawRowReader::RawRowReader(Stream& stream, const Limits& limits, std::vector<FileChunk>* chunks)
    : walker_(stream, Leniency::Strict, limits), limits_(limits) {
    walker_.HandBackChunks(chunks);
}

PngErrorCode RawRowReader::Fail(PngErrorCode code) {
    if (error_ == NoError) error_ = code;
    return error_;
}

PngErrorCode RawRowReader::Open() {
    if (walker_.ReadSignature() != NoError) return Fail(InvalidHeader);
    if (ReadHeader() != NoError) return error_;
    for (;;) {
        if (Fail(walker_.NextChunk()) != NoError) return error_;
        if (walker_.Is("IDAT")) break;
        if (TakeChunkBeforeImageData() != NoError) return error_;
    }
    if (format_.ColourType == 3 && format_.Palette.empty()) return Fail(InvalidPalette);
    return StartImageData(format_.Width, format_.Height, nullptr);
}

PngErrorCode RawRowReader::ReadHeader() {
    if (Fail(walker_.NextChunk()) != NoError) return error_;
    if (!walker_.Is("IHDR")) return Fail(IhdrNotFirst);
    if (walker_.Length() != 13) return Fail(InvalidIhdr);
    std::vector<uint8_t> header;
    if (Fail(walker_.ReadData(header)) != NoError) return error_;
    format_.Width = ReadBigEndian32(header.data());
    format_.Height = ReadBigEndian32(header.data() + 4);
    format_.BitDepth = header[8];
    format_.ColourType = header[9];
    format_.InterlaceMethod = header[12];
    if (header[10] != 0) return Fail(UnknownCompression);
    if (header[11] != 0) return Fail(InvalidIhdr);
    return Fail(CheckFormat());
}

PngErrorCode RawRowReader::CheckFormat() const {
    const RawFormat& f = format_;
    if (f.Width == 0 || f.Height == 0 || f.Width > kMaxPngNumber || f.Height > kMaxPngNumber) {
        return InvalidIhdr;
    }
    if (!f.Pixels().HasValidDepth()) return InvalidIhdr;
    if (f.InterlaceMethod > 1) return UnknownInterlaceMethod;
    return NoError;
}

PngErrorCode RawRowReader::TakeChunkBeforeImageData() {
    const uint32_t length = walker_.Length();
    if (walker_.Is("IEND")) return Fail(NoImageData);
    if (walker_.Is("IHDR")) return Fail(InvalidIhdr);
    if (walker_.Is("PLTE")) {
        // A second palette is a chunk no reader can place.
        if (paletteSeen_) return Fail(UnknownCriticalChunk);
        paletteSeen_ = true;
        if (length == 0 || length % 3 != 0 || length > 768) return Fail(InvalidPalette);
        // Only a palette picture takes its colours from it; elsewhere it is a suggestion.
        if (format_.ColourType == 3) return Fail(walker_.ReadData(format_.Palette));
        return Fail(walker_.SkipChunk());
    }
    // Of two that fit, libpng applies the first.
    if (walker_.Is("tRNS") && format_.Transparency.empty() && TransparencyFits(format_, length)) {
        if (Fail(walker_.ReadData(format_.Transparency)) == NoError) KeepKeyBitsOfDepth(format_);
        return error_;
    }
    if (IsCritical(walker_.Name())) return Fail(UnknownCriticalChunk);
    return Fail(walker_.SkipChunk());
}

PngErrorCode RawRowReader::StartImageData(uint32_t width, uint32_t height,
                                          uint32_t* frameSequence) {
    idat_.emplace(walker_, frameSequence);
    if (!idat_->Reserve()) return Fail(SizeExceedsRange);
    if (!idat_->StartInflating()) return Fail(ZlibError);
    const PixelFormat pixels = format_.Pixels();
    if (pixels.RowBytes(width) + 1 > limits_.PictureBytes) return Fail(SizeExceedsRange);
    rows_.emplace(width, height, pixels);
    if (!rows_->Reserve()) return Fail(SizeExceedsRange);
    return NoError;
}

const uint8_t* RawRowReader::NextRow() {
    if (error_ != NoError || !rows_) return nullptr;
    if (!rows_->Next(*idat_)) {
        Fail(idat_->Error());
        return nullptr;
    }
    if (rows_->FilterType() > 4) {
        Fail(ZlibError);
        return nullptr;
    }
    return rows_->Row();
}

PngErrorCode RawRowReader::Finish() {
    if (FinishImageData() != NoError) return error_;
    return ReadChunksAfterImageData();
}

PngErrorCode RawRowReader::FinishImageData() {
    while (NextRow()) {
    }
    if (error_ != NoError) return error_;
    if (!rows_) return Fail(NoImageData);
    return Fail(idat_->ExpectEnd());
}

PngErrorCode RawRowReader::PassOverChunk() {
    if (!walker_.Is("IEND") && IsCritical(walker_.Name()) && !walker_.Is("IDAT") &&
        !walker_.Is("PLTE")) {
        return Fail(UnknownCriticalChunk);
    }
    return Fail(walker_.SkipChunk());
}

PngErrorCode RawRowReader::StartFrame(uint32_t width, uint32_t height, uint32_t& sequence) {
    if (error_ != NoError) return error_;
    return StartImageData(width, height, &sequence);
}

PngErrorCode RawRowReader::ReadChunksAfterImageData() {
    for (;;) {
        if (Fail(walker_.NextChunk()) != NoError) return error_;
        const bool end = walker_.Is("IEND");
        if (PassOverChunk() != NoError || end) return error_;
    }
}

PngErrorCode CheckIntact(Stream& stream) {
    RawRowReader reader(stream);
    if (reader.Open() != NoError) return reader.Error();
    return reader.Finish();
}

}  // namespace tavlo
