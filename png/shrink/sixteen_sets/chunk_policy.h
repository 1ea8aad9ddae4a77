#pragma once

#include <string_view>

namespace tavlo {

class Chunk;
class PngImage;

// The chunks a picture cannot do without: neither the user nor stripping removes them.
bool IsProtectedChunk(std::string_view name);

// Strips one chunk; false when it goes. Stripping keeps the protected chunks
// and what says what the samples mean, because both are part of the
// picture: "tRNS", the colour space ("iCCP", "cICP", "sRGB", "cHRM") and the
// light levels of a wide-range picture ("mDCV", "cLLI"), unless the file had
// them after the palette or the image data, where readers ignore them. An
// "eXIf" keeps only an orientation other than normal, which turns the
// picture on screen, and only in the first "eXIf" and before the image data,
// where readers apply it: exifSeenBefore says whether one came before.
// The user may still delete any of them.
bool StripChunk(Chunk& chunk, bool exifSeenBefore);

// Puts the "cHRM" that the load passed over into the list, once: stripping
// keeps the colour space, and the window's load never lists it.
void RestoreChromaticities(PngImage& image);

// Puts the chunks that stripping keeps in an order PNG allows, keeping the
// order among those of one place: the header, the colour space and light
// level chunks and "eXIf", the palette, "tRNS", the image data, the end
// chunk. The loader holds "tRNS" and the chunks it does not know behind the
// image data; written there, no reader would apply them to the pixels.
void PutInWritingOrder(PngImage& image);

// Moves the first image data chunk to stand just before the last chunk (the
// end chunk after a PNG load), trading places with the chunk that was there.
// The loader holds "gAMA" and "tRNS" after the image data; written there, no
// reader would apply them to the pixels.
void MoveImageDataBeforeLast(PngImage& image);

}  // namespace tavlo
