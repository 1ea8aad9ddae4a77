#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavlo {

class Stream;

// A colour value with red in the lowest byte, then green, then blue; ColorNone
// marks a colour that is not set.
constexpr uint32_t ColorNone = 0x1FFFFFFF;

struct GifRgb {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

// A GIF colour table: the global one or a frame's. Entries holds only the
// entries the file gave, so a 2-colour local table costs 6 bytes and not a
// full 256-entry array; any index past them reads as black (zero).
struct GifPalette {
    int32_t Count = 0;  // 0 without a table, else 2, 4, ..., 256
    std::vector<GifRgb> Entries;

    GifRgb Entry(int32_t index) const {
        const size_t at = uint8_t(index);
        return at < Entries.size() ? Entries[at] : GifRgb{};
    }
    uint32_t Color(int32_t index) const {
        const GifRgb entry = Entry(index);
        return uint32_t(entry.Red) | uint32_t(entry.Green) << 8 | uint32_t(entry.Blue) << 16;
    }
};

// Replaces the palette with a table of count entries (red, green, blue each)
// read from the stream; entries the stream does not hold are zero.
void ReadPalette(Stream& stream, int32_t count, GifPalette& palette);

}  // namespace tavlo
