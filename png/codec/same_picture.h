#pragma once

#include <cstdint>

namespace tavlo {

class Stream;
struct Adam7Pass;
struct RawFormat;
struct RawPicture;

enum class PictureMatch {
    Same,           // every pixel has the same colour and alpha
    Differs,        // the pictures differ in size or in some pixel
    FirstDamaged,   // the first file is damaged (see RawRowReader)
    SecondDamaged,  // the second file is damaged
};

// Whether the colour of a fully transparent pixel (alpha 0, a tRNS key, a
// palette entry of alpha 0) is part of the picture. No viewer shows it, but a
// program that ignores alpha does: it is free only when the user says so.
enum class ClearColour {
    Kept,  // every pixel's colour counts
    Free,  // only alpha counts where alpha is 0
};

// Compares the pictures of two PNG files as their files store them, at full
// precision: every pixel's colour and alpha, with palettes and tRNS applied
// and samples of different bit depths compared as the fractions of their
// full scale that they are (a 2-bit grey level 1 is a 4-bit 5). Both files
// are read row by row; a picture interlaced where the other is not is matched
// pass by pass, reading the other one again for each pass, so that neither
// picture is ever held whole. Both streams must be able to go back to 0.
PictureMatch ComparePictureFiles(Stream& first, Stream& second,
                                 ClearColour clear = ClearColour::Kept);

// A picture at hand whose rows, not interlaced, come in any order: a
// comparison against it reads only the other file.
class PictureRows {
  public:
    virtual ~PictureRows() = default;
    virtual const RawFormat& Format() const = 0;
    // Picture row y in Format(), valid until the next call.
    virtual const uint8_t* Row(uint32_t y) = 0;
};

// ComparePictureFiles with the first picture at hand: the file is read once,
// row by row, interlaced or not. The stream must be able to go back to 0.
PictureMatch ComparePictureWithFile(PictureRows& first, Stream& second,
                                    ClearColour clear = ClearColour::Kept);

// The same with the first picture whole in memory.
PictureMatch ComparePictureWithFile(const RawPicture& first, Stream& second,
                                    ClearColour clear = ClearColour::Kept);

// Whether two rows of one pass, each stored in its own format, show the same
// pixels; width is the pass's width in pixels.
bool SamePassRows(const RawFormat& a, const uint8_t* rowA, const RawFormat& b, const uint8_t* rowB,
                  const Adam7Pass& pass, uint32_t width);

// The same comparison for two whole pictures in memory: true when they have
// one size and every pixel the same colour and alpha.
bool SamePictures(const RawPicture& first, const RawPicture& second);

}  // namespace tavlo
