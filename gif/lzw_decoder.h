#pragma once

#include <cstdint>
#include <span>

namespace tavlo {

class PixelWriter;

// The minimum code sizes a decode takes. GIF's codes reach 12 bits, so
// browsers take sizes up to 11, whose codes are 12 bits wide from the start;
// the window's reader has always stopped at 9 and shows a larger size as
// damage, with no value written.
enum class MinCodeSizes { UpToNine, UpToEleven };

// What a decode found besides the values.
struct LzwOutcome {
    // The decode could not go on: a minimum code size out of range, or a
    // chain of codes that never ends.
    bool Damaged = false;
    // A code no encoder sends: one beyond the next free code, a table code
    // with no string before it (right after a clear code, or first of all),
    // or a literal the colour table has no colour for. The decode goes on
    // leniently all the same, so the values written from there on are a
    // guess at what the file meant.
    bool InvalidCode = false;
};

// Decompresses one GIF image: data is the minimum code size byte followed by
// the data sub-blocks; colorBits (0 to 8) is the depth of the frame's colour
// table, which bounds every value. Each value goes to the writer in decoding
// order; what was written before any damage stays.
LzwOutcome DecodeLzw(std::span<const uint8_t> data, uint8_t colorBits, PixelWriter& writer,
                     MinCodeSizes sizes);

}  // namespace tavlo
