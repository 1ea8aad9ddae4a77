#pragma once

#include <string_view>

namespace tavlo {

class PngImage;

// The chunks a picture cannot do without: neither the user nor stripping removes them.
bool IsProtectedChunk(std::string_view name);

// The chunks that stripping keeps: the protected ones and "tRNS", because
// transparency is part of the picture. The user may still delete "tRNS".
bool IsKeptByStripping(std::string_view name);

// Moves the first image data chunk to stand just before the last chunk (the
// end chunk after a PNG load), trading places with the chunk that was there.
// The loader holds "gAMA" and "tRNS" after the image data; written there, no
// reader would apply them to the pixels.
void MoveImageDataBeforeLast(PngImage& image);

}  // namespace tavlo
