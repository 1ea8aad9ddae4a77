#include "platform/bmp_header.h"

#include <algorithm>
#include <array>

#include "platform/bitmap.h"
#include "platform/stream.h"

namespace tavlo {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestHeaderSize = 124;  // the V5 header
// The V5 header's colour space type that says a profile follows in the
// file, the letters "MBED" as a number, and the fields that place it.
constexpr uint32_t kProfileEmbedded = 0x4D424544;
constexpr uint32_t kColourSpaceTypeAt = 56;
constexpr uint32_t kProfileDataAt = 112;
constexpr uint32_t kProfileSizeAt = 116;

uint16_t Little16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// OS/2 2.x headers begin like the info header (the short one ends after the
// depth, the rest counting as zero) but go on with fields of their own.
constexpr uint32_t kShortOs2HeaderSize = 16;
constexpr uint32_t kOs2HeaderSize = 64;

bool IsOs2Header(uint32_t size) {
    return size == kShortOs2HeaderSize || size == kOs2HeaderSize;
}

bool KnownHeaderSize(uint32_t size) {
    // Core, info, the two info-with-masks variants, V4, V5 and the OS/2 ones.
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124 ||
           IsOs2Header(size);
}

// The info header with masks for the colours and alpha, the first to name
// an alpha mask; V4 and V5 go on from it.
constexpr uint32_t kAlphaMaskHeaderSize = 56;

bool HoldsMasks(uint32_t size) {
    return size >= 52 && !IsOs2Header(size);
}

void ReadCoreFields(const uint8_t* info, BmpHeader& header) {
    header.Width = Little16(info + 4);
    header.Height = Little16(info + 6);
    header.BitsPerPixel = Little16(info + 10);
    header.Compression = kBiRgb;
    header.TableEntrySize = 3;
}

// Fills the fields of the info layout and its descendants; returns the
// colours-used count.
uint32_t ReadInfoFields(const uint8_t* info, uint32_t size, BmpHeader& header) {
    header.Width = int32_t(Little32(info + 4));
    header.Height = int32_t(Little32(info + 8));
    header.BitsPerPixel = Little16(info + 14);
    header.Compression = Little32(info + 16);
    if (HoldsMasks(size)) {
        header.Masks = {Little32(info + 40), Little32(info + 44), Little32(info + 48),
                        size >= kAlphaMaskHeaderSize ? Little32(info + 52) : 0};
    }
    return Little32(info + 32);
}

// Without bit fields the colours lie where they always do. An alpha mask the
// header names still counts for 32-bit pixels, as browsers read it: the
// fourth byte of a file that names none is padding.
void UseDefaultColourMasks(BmpHeader& header) {
    const uint32_t alpha = header.BitsPerPixel == 32 ? header.Masks.Alpha : 0;
    header.Masks = DefaultMasks(header.BitsPerPixel);
    header.Masks.Alpha = alpha;
}

bool NamesBitFields(uint32_t compression) {
    return compression == kBiBitfields || compression == kBiAlphaBitfields;
}

// The plain info header leaves the masks to follow it: red, green and blue,
// and with alpha bit fields an alpha mask too.
bool ReadMasksAfterHeader(Stream& stream, BmpHeader& header) {
    std::array<uint8_t, 16> masks{};
    const size_t count = header.Compression == kBiAlphaBitfields ? 4 : 3;
    if (!ReadExactly(stream, masks.data(), count * 4)) return false;
    header.Masks = {Little32(masks.data()), Little32(masks.data() + 4), Little32(masks.data() + 8),
                    Little32(masks.data() + 12)};
    header.TableOffset += uint32_t(count * 4);
    return true;
}

// The profile's offset counts from the start of the V5 header.
void ReadProfilePlace(const uint8_t* info, uint32_t size, BmpHeader& header) {
    if (size != kLargestHeaderSize || Little32(info + kColourSpaceTypeAt) != kProfileEmbedded)
        return;
    header.ProfileOffset = uint64_t(kFileHeaderSize) + Little32(info + kProfileDataAt);
    header.ProfileSize = Little32(info + kProfileSizeAt);
}

bool DepthFitsCompression(const BmpHeader& header) {
    switch (header.Compression) {
        case kBiRgb:
            return header.BitsPerPixel == 1 || header.BitsPerPixel == 4 ||
                   header.BitsPerPixel == 8 || header.BitsPerPixel == 16 ||
                   header.BitsPerPixel == 24 || header.BitsPerPixel == 32;
        // Run-length data is always stored bottom-up.
        case kBiRle8: return header.BitsPerPixel == 8 && header.Height > 0;
        case kBiRle4: return header.BitsPerPixel == 4 && header.Height > 0;
        case kBiBitfields:
        case kBiAlphaBitfields:
            return (header.BitsPerPixel == 16 || header.BitsPerPixel == 32) &&
                   MasksUsable(header.Masks);
        default: return false;
    }
}

// The colour table lies between the headers and the pixels; a writer that
// stored fewer entries than the depth allows left the rest black.
bool SizeColourTable(BmpHeader& header, uint32_t colorsUsed) {
    if (header.PixelOffset < header.TableOffset) return false;
    if (header.BitsPerPixel > 8) return true;
    // A table longer than the depth allows has nothing past its first
    // 2^depth entries that a pixel could name.
    const uint32_t full = 1u << header.BitsPerPixel;
    const uint32_t declared = colorsUsed ? std::min(colorsUsed, full) : full;
    const uint32_t present = (header.PixelOffset - header.TableOffset) / header.TableEntrySize;
    header.TableCount = std::min(declared, present);
    return true;
}

}  // namespace

bool ReadBmpHeader(Stream& stream, BmpHeader& header) {
    header = {};
    std::array<uint8_t, kFileHeaderSize> file{};
    std::array<uint8_t, kLargestHeaderSize> info{};
    if (!ReadExactly(stream, file.data(), file.size()) || file[0] != 'B' || file[1] != 'M')
        return false;
    header.PixelOffset = Little32(file.data() + 10);
    if (!ReadExactly(stream, info.data(), 4)) return false;
    const uint32_t size = Little32(info.data());
    if (!KnownHeaderSize(size) || !ReadExactly(stream, info.data() + 4, size - 4)) return false;

    uint32_t colorsUsed = 0;
    if (size == kCoreHeaderSize)
        ReadCoreFields(info.data(), header);
    else
        colorsUsed = ReadInfoFields(info.data(), size, header);
    ReadProfilePlace(info.data(), size, header);
    header.TableOffset = kFileHeaderSize + size;
    if (size == kInfoHeaderSize && NamesBitFields(header.Compression) &&
        !ReadMasksAfterHeader(stream, header))
        return false;
    // OS/2 numbers its own methods from 3 on (Huffman coding, 24-bit runs).
    if (IsOs2Header(size) && header.Compression > kBiRle4) return false;
    if (!NamesBitFields(header.Compression) && header.BitsPerPixel > 8)
        UseDefaultColourMasks(header);
    header.Masks.Alpha = UsableAlphaMask(header.Masks, header.BitsPerPixel);
    return DepthFitsCompression(header) &&
           BitmapSizeAllowed(header.Width, header.Height, header.BitsPerPixel) &&
           SizeColourTable(header, colorsUsed);
}

}  // namespace tavlo
