#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavlo {

class PngImage;

// What a file written from the held picture would lose of the picture of the
// PNG file it was read from. The held picture keeps 8 bits of each sample,
// and colours pass through the gamma tables on the way in and out.
enum class PictureLoss {
    None,
    LowBytes,  // a 16-bit picture keeps only the high byte of each sample
    Gamma,     // colours go through a gamma value other than the identity
};

// Compares the picture of the encoded file (a whole PNG file written from
// image) with that of the PNG file at openedPath, at full precision, as the
// automatic mode does. Only the two losses above count: a picture that
// differs for another reason (a transparency chunk the user deleted) loses
// what the user asked to lose, and a file that cannot be read again has
// nothing left to lose.
PictureLoss PictureLossOf(const PngImage& image, const std::string& openedPath,
                          std::span<const uint8_t> encoded);

}  // namespace tavlo
