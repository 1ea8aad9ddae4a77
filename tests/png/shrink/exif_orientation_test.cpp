// The orientation of an "eXIf" chunk: read the strict way from data that may
// be hostile, and written back alone.
#include "png/shrink/exif_orientation.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using Bytes = std::vector<uint8_t>;

struct Entry {
    uint16_t Tag, Type;
    uint32_t Count, Value;
};

void Put(Bytes& out, uint32_t value, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        out.push_back(uint8_t(value >> shift));
    }
}

// A TIFF structure whose first directory, at `directory`, holds the entries;
// a short value stands first in its entry's value field.
Bytes Tiff(bool bigEndian, const std::vector<Entry>& entries, uint32_t directory = 8) {
    Bytes out = {bigEndian ? uint8_t('M') : uint8_t('I'), bigEndian ? uint8_t('M') : uint8_t('I')};
    Put(out, 42, 2, bigEndian);
    Put(out, directory, 4, bigEndian);
    out.resize(std::max<size_t>(out.size(), directory));
    Put(out, uint32_t(entries.size()), 2, bigEndian);
    for (const Entry& e : entries) {
        Put(out, e.Tag, 2, bigEndian);
        Put(out, e.Type, 2, bigEndian);
        Put(out, e.Count, 4, bigEndian);
        if (e.Type == 3) {
            Put(out, e.Value, 2, bigEndian);
            Put(out, 0, 2, bigEndian);
        } else {
            Put(out, e.Value, 4, bigEndian);
        }
    }
    Put(out, 0, 4, bigEndian);
    return out;
}

const Entry kMake = {0x010F, 2, 4, 0x43616D00};
const Entry kDateOffset = {0x0132, 2, 20, 0xFFFFFF00};  // points far past the end: never followed
Entry Orientation(uint32_t value) {
    return {0x0112, 3, 1, value};
}

TEST(ExifOrientation, ReadsTheFirstDirectoryInBothByteOrders) {
    for (bool bigEndian : {false, true}) {
        const Bytes exif = Tiff(bigEndian, {kMake, Orientation(6), kDateOffset});
        EXPECT_EQ(ExifOrientation(exif), 6) << bigEndian;
        EXPECT_EQ(ExifOrientation(Tiff(bigEndian, {Orientation(8)}, 30)), 8) << bigEndian;
        EXPECT_EQ(ExifOrientation(Tiff(bigEndian, {kMake})), std::nullopt) << bigEndian;
    }
}

TEST(ExifOrientation, DataThatCannotBeReadTheStrictWayHasNone) {
    Bytes directoryPastTheEnd = Tiff(false, {Orientation(6)});
    directoryPastTheEnd[4] = 200;
    Bytes directoryInTheHeader = Tiff(false, {Orientation(6)});
    directoryInTheHeader[4] = 2;
    Bytes moreEntriesThanData = Tiff(false, {Orientation(6)});
    moreEntriesThanData[8] = 0xFF;
    moreEntriesThanData[9] = 0xFF;
    Bytes cutShort = Tiff(true, {kMake, Orientation(6)});
    cutShort.resize(cutShort.size() - 8);
    Bytes wrongMagic = Tiff(false, {Orientation(6)});
    wrongMagic[2] = 43;
    Bytes mixedOrder = Tiff(false, {Orientation(6)});
    mixedOrder[1] = 'M';
    const struct {
        const char* Name;
        Bytes Exif;
    } cases[] = {
        {"empty", {}},
        {"only a header", {'M', 'M', 0, 42, 0, 0, 0, 8}},
        {"directory past the end", directoryPastTheEnd},
        {"directory inside the header", directoryInTheHeader},
        {"more entries than the data holds", moreEntriesThanData},
        {"cut short in the last entry", cutShort},
        {"not 42", wrongMagic},
        {"byte orders mixed", mixedOrder},
        {"orientation as a long", Tiff(false, {{0x0112, 4, 1, 6}})},
        {"two orientations", Tiff(false, {Orientation(6), Orientation(6)})},
        {"two values", Tiff(true, {{0x0112, 3, 2, 6}})},
        {"orientation 0", Tiff(false, {Orientation(0)})},
        {"orientation 9", Tiff(true, {Orientation(9)})},
    };
    for (const auto& c : cases) EXPECT_EQ(ExifOrientation(c.Exif), std::nullopt) << c.Name;
}

TEST(OrientationOnlyExif, KeepsOnlyATurnInTheDataOwnByteOrder) {
    for (bool bigEndian : {false, true}) {
        const std::optional<Bytes> kept =
            OrientationOnlyExif(Tiff(bigEndian, {kMake, Orientation(3), kDateOffset}));
        EXPECT_EQ(kept, Tiff(bigEndian, {Orientation(3)})) << bigEndian;
        EXPECT_EQ(OrientationOnlyExif(Tiff(bigEndian, {kMake, Orientation(1)})), std::nullopt);
    }
    EXPECT_EQ(OrientationOnlyExif({'I', 'I', 42, 0}), std::nullopt);
}

}  // namespace
}  // namespace tavlo
