#include "png/codec/png_error.h"

namespace tavlo {

std::string ErrorText(uint8_t code) {
    static const char* const kTexts[] = {
        "No error",
        "Invalid CRC",
        "Invalid IHDR",
        "Size exceeds range",
        "Unknown compression",
        "Unknown interlace method",
        "Invalid palette",
        "Missing multiple IDAT",
        "ZLib error",
        "Invalid header",
        "Unexpected end of image",
        "IHDR not first",
        "Unknown critical chunk",
        "No image data",
        "Invalid animation",
    };
    uint8_t index = code & 0x7F;
    return index < std::size(kTexts) ? kTexts[index] : "Unknown error";
}

}  // namespace tavlo
