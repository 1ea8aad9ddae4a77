#pragma once

namespace tavlo {

class Stream;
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

// The same comparison for two whole pictures in memory: true when they have
// one size and every pixel the same colour and alpha.
bool SamePictures(const RawPicture& first, const RawPicture& second);

}  // namespace tavlo
