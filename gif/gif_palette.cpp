/*
 * Reads a GIF colour table of count entries from a stream into a GifPalette.
 */
#include "gif/gif_palette.h"

#include <array>

#include "platform/stream.h"

namespace tavlo {

void ReadPalette(Stream& stream, int32_t count, GifPalette& palette) {
    palette = {};
    palette.Count = count;
    palette.Entries.resize(size_t(count));
    // Zeroed first, so entries past a short read come out black.
    std::array<uint8_t, 256 * 3> bytes{};
    stream.Read(bytes.data(), size_t(count) * 3);
    for (int32_t i = 0; i < count; ++i)
        palette.Entries[size_t(i)] = {bytes[size_t(i) * 3], bytes[size_t(i) * 3 + 1],
                                      bytes[size_t(i) * 3 + 2]};
}

}  // namespace tavlo
