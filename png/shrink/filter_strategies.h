#pragma once

#include <cstdint>
#include <vector>

#include "png/codec/raw_picture.h"

namespace tavlo {

class FilteredRowSink;

// How each row of a picture chooses its filter.
enum class FilterStrategy {
    None,  // every row one filter type
    Sub,
    Up,
    Average,
    Paeth,
    MinSum,          // the smallest sum of the filtered bytes taken as signed values
    Entropy,         // the smallest Shannon entropy of the filtered bytes
    Bigrams,         // the fewest distinct pairs of neighbouring filtered bytes
    Brute,           // the smallest deflate output of the row after the one before it
    BruteAfterRows,  // the same after up to 8 rows before it (16 KiB)
};

// The image data of a picture before compression: for each row, pass by pass
// when interlaceMethod is 1, its filter type and its filtered bytes; nothing
// when memory is short or the rows do not fill the format.
std::vector<uint8_t> FilterPicture(const RawPicture& picture, uint8_t interlaceMethod,
                                   FilterStrategy strategy);

// The same rows handed to a sink one by one, a deflater's among them, so that
// they need not be kept; false, with the sink given part of them or none,
// when memory is short or the rows do not fill the format.
bool FilterPicture(const RawPicture& picture, uint8_t interlaceMethod, FilterStrategy strategy,
                   FilteredRowSink& sink);

}  // namespace tavlo
