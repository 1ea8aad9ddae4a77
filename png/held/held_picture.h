#pragma once

#include <cstdint>
#include <optional>

namespace tavlo {

class IdatChunk;
class IhdrChunk;

// The header's picture buffer exists and has the layout its colour type and
// bit depth call for, so the codec may read and write every row of it. Empty
// pictures (width or height 0) hold nothing and are never decoded.
bool HoldsPicture(const IhdrChunk& header);

// The picture can be written: a PNG colour type and bit depth whose held
// pixels are all there, or an empty picture, whose rows hold no pixels.
bool CanEncode(const IhdrChunk& header);

// Sets the image data chunk's geometry for encoding its image's held
// picture (Width, Height, BytesPerPixel, RowLength of the whole picture);
// the bytes of an encoded row, or nothing when the picture cannot be written.
std::optional<uint32_t> SetUpEncoding(IdatChunk& chunk);

// The section's and the alpha plane's rows of picture row y (row 0 on top):
// the section is stored bottom-up, the alpha plane top-down; null alpha for
// pictures without alpha.
uint8_t* HeldPixelRow(const IhdrChunk& header, uint32_t y);
uint8_t* HeldAlphaRow(const IhdrChunk& header, uint32_t y);

}  // namespace tavlo
