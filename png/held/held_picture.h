#pragma once

namespace tavlo {

class IhdrChunk;

// The header's picture buffer exists and has the layout its colour type and
// bit depth call for, so the codec may read and write every row of it. Empty
// pictures (width or height 0) hold nothing and are never decoded.
bool HoldsPicture(const IhdrChunk& header);

// The picture can be written: a PNG colour type and bit depth whose held
// pixels are all there, or an empty picture, whose rows hold no pixels.
bool CanEncode(const IhdrChunk& header);

}  // namespace tavlo
