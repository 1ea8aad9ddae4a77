#include "platform/bmp_reader.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/bmp_header.h"
#include "platform/bmp_rle.h"
#include "platform/memory_limits.h"
#include "platform/stream.h"
#include "platform/zeroed_buffer.h"

namespace tavlo {

namespace {

// Run-length pictures above this many bytes need at least one byte of file
// per kMostRunLengthExpansion bytes of picture.
constexpr uint64_t kLargeRunLengthPicture = uint64_t(64) << 20;
constexpr uint64_t kMostRunLengthExpansion = 1024;

uint64_t RowCount(int32_t height) {
    return height < 0 ? 0 - int64_t(height) : uint64_t(height);
}

bool ReadColourTable(Stream& stream, const BmpHeader& header, Bitmap& bitmap) {
    std::array<uint8_t, 256 * 4> table{};
    if (!ReadExactly(stream, table.data(), size_t(header.TableCount) * header.TableEntrySize))
        return false;
    for (uint32_t i = 0; i < header.TableCount; ++i) {
        const uint8_t* entry = table.data() + size_t(i) * header.TableEntrySize;
        bitmap.Colors()[i] = {entry[0], entry[1], entry[2], 0};
    }
    return true;
}

// No colour profile comes near this; a larger one is no profile.
constexpr uint32_t kLargestProfile = 64u << 20;

// The embedded colour profile, when the file holds all of it; a profile that
// lies outside the file cannot be known, and the picture is read without it.
void ReadColorProfile(Stream& stream, uint64_t start, const BmpHeader& header, Bitmap& bitmap) {
    const uint64_t size = stream.Size();
    if (header.ProfileSize == 0 || header.ProfileSize > kLargestProfile || start > size ||
        header.ProfileOffset > size - start ||
        header.ProfileSize > size - start - header.ProfileOffset ||
        !stream.SetPosition(start + header.ProfileOffset))
        return;
    std::vector<uint8_t> profile(header.ProfileSize);
    if (ReadExactly(stream, profile.data(), profile.size()))
        bitmap.SetColorProfile(std::move(profile));
}

bool ReadRunLengths(Stream& stream, Bitmap& bitmap) {
    const uint64_t remaining = stream.Remaining();
    if (remaining > MaxPictureBytes()) return false;
    ZeroedBuffer data{size_t(remaining)};
    if (remaining != 0 && data.Empty()) return false;
    if (!ReadExactly(stream, data.Data(), data.Size())) return false;
    return DecodeRle({data.Data(), data.Size()}, bitmap);
}

}  // namespace

bool ReadBmp(Stream& stream, Bitmap& bitmap) {
    const uint64_t start = stream.Position();
    BmpHeader header;
    if (!ReadBmpHeader(stream, header)) return false;
    const bool runLengths = header.Compression == kBiRle8 || header.Compression == kBiRle4;
    const uint64_t pixelBytes =
        DibRowStride(uint32_t(header.Width), header.BitsPerPixel) * RowCount(header.Height);
    // Plain rows must all be there; checking first keeps a small file from
    // asking for a large picture.
    if (!runLengths && stream.Size() - start < uint64_t(header.PixelOffset) + pixelBytes)
        return false;
    // Run lengths may skip any part of a picture, so their size says little
    // about it; a large picture must still bring a fair share of data.
    if (runLengths && pixelBytes > kLargeRunLengthPicture &&
        pixelBytes / kMostRunLengthExpansion > stream.Size() - start)
        return false;
    if (!bitmap.Create(header.Width, header.Height, header.BitsPerPixel)) return false;
    bitmap.SetMasks(header.Masks);
    if (!stream.SetPosition(start + header.TableOffset) ||
        !ReadColourTable(stream, header, bitmap) || !stream.SetPosition(start + header.PixelOffset))
        return false;
    const bool read = runLengths ? ReadRunLengths(stream, bitmap)
                                 : ReadExactly(stream, bitmap.Bits(), size_t(pixelBytes));
    if (read) ReadColorProfile(stream, start, header, bitmap);
    return read;
}

}  // namespace tavlo
