#include "png/shrink/exif_orientation.h"

#include <cstddef>

namespace tavlo {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kTiffHeaderSize = 8;
constexpr size_t kEntrySize = 12;

// TIFF numbers in the byte order the data names: "II" least significant
// byte first, "MM" most significant first. Every read is checked against
// the data's end by the caller.
class TiffBytes {
  public:
    TiffBytes(const std::vector<uint8_t>& data, bool bigEndian)
        : data_(data), bigEndian_(bigEndian) {}

    bool Has(size_t at, size_t count) const {
        return at <= data_.size() && count <= data_.size() - at;
    }
    uint16_t Read16(size_t at) const {
        const uint16_t a = data_[at], b = data_[at + 1];
        return bigEndian_ ? uint16_t(a << 8 | b) : uint16_t(b << 8 | a);
    }
    uint32_t Read32(size_t at) const {
        const uint32_t high = Read16(bigEndian_ ? at : at + 2);
        const uint32_t low = Read16(bigEndian_ ? at + 2 : at);
        return high << 16 | low;
    }

  private:
    const std::vector<uint8_t>& data_;
    bool bigEndian_;
};

std::optional<bool> BigEndianOf(const std::vector<uint8_t>& exif) {
    if (exif.size() < kTiffHeaderSize || exif[0] != exif[1]) return std::nullopt;
    if (exif[0] == 'M') return true;
    if (exif[0] == 'I') return false;
    return std::nullopt;
}

void Put16(std::vector<uint8_t>& out, uint16_t value, bool bigEndian) {
    const auto high = uint8_t(value >> 8), low = uint8_t(value);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

void Put32(std::vector<uint8_t>& out, uint32_t value, bool bigEndian) {
    Put16(out, uint16_t(bigEndian ? value >> 16 : value), bigEndian);
    Put16(out, uint16_t(bigEndian ? value : value >> 16), bigEndian);
}

// The first directory only, and no offset is ever followed out of it: the
// reading is one bounded pass over at most 65535 entries, whatever the data.
std::optional<uint16_t> OrientationIn(const TiffBytes& tiff) {
    if (tiff.Read16(2) != 42) return std::nullopt;
    const uint32_t directory = tiff.Read32(4);
    if (directory < kTiffHeaderSize || !tiff.Has(directory, 2)) return std::nullopt;
    const uint16_t entries = tiff.Read16(directory);
    if (!tiff.Has(size_t(directory) + 2, size_t(entries) * kEntrySize)) return std::nullopt;
    std::optional<uint16_t> orientation;
    for (uint16_t i = 0; i < entries; ++i) {
        const size_t entry = size_t(directory) + 2 + size_t(i) * kEntrySize;
        if (tiff.Read16(entry) != kOrientationTag) continue;
        // Two answers are none: viewers would not agree which one counts.
        if (orientation || tiff.Read16(entry + 2) != kShortType || tiff.Read32(entry + 4) != 1)
            return std::nullopt;
        orientation = tiff.Read16(entry + 8);
    }
    if (orientation && (*orientation < 1 || *orientation > 8)) return std::nullopt;
    return orientation;
}

}  // namespace

std::optional<uint16_t> ExifOrientation(const std::vector<uint8_t>& exif) {
    const std::optional<bool> bigEndian = BigEndianOf(exif);
    if (!bigEndian) return std::nullopt;
    return OrientationIn(TiffBytes(exif, *bigEndian));
}

std::optional<std::vector<uint8_t>> OrientationOnlyExif(const std::vector<uint8_t>& exif) {
    const std::optional<uint16_t> orientation = ExifOrientation(exif);
    if (!orientation || *orientation == 1) return std::nullopt;
    const bool bigEndian = exif[0] == 'M';
    std::vector<uint8_t> out = {exif[0], exif[1]};
    Put16(out, 42, bigEndian);
    Put32(out, kTiffHeaderSize, bigEndian);  // the directory follows the header
    Put16(out, 1, bigEndian);                // one entry
    Put16(out, kOrientationTag, bigEndian);
    Put16(out, kShortType, bigEndian);
    Put32(out, 1, bigEndian);  // one value, held in the entry itself
    Put16(out, *orientation, bigEndian);
    Put16(out, 0, bigEndian);
    Put32(out, 0, bigEndian);  // no further directory
    return out;
}

}  // namespace tavlo
