#pragma once

#include <cstdint>
#include <string>

namespace tavlo {

// The result of the last load of a PngImage.
enum PngErrorCode : uint8_t {
    NoError = 0,
    InvalidCrc = 1,
    InvalidIhdr = 2,
    SizeExceedsRange = 3,
    UnknownCompression = 4,
    UnknownInterlaceMethod = 5,
    InvalidPalette = 6,
    MissingMultipleIdat = 7,
    ZlibError = 8,
    InvalidHeader = 9,
    UnexpectedEndOfImage = 10,
    IhdrNotFirst = 11,
    UnknownCriticalChunk = 12,
    NoImageData = 13,
    InvalidAnimation = 14,
};

// The message text of an error code; the low 7 bits select it.
std::string ErrorText(uint8_t code);

}  // namespace tavlo
