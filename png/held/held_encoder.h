#pragma once

#include <cstdint>

namespace tavlo {

class IdatChunk;
class RowEncoder;

// Gathers every row of the held picture, or of every Adam7 pass, into the
// row encoder, which filters and compresses it; the caller finishes the
// compressed stream. Expects Width, Height and BytesPerPixel of IdatChunk
// set for the whole picture, the encoder's rows reserved for its widest
// row, and a picture that can be encoded (see CanEncode).
void EncodeHeldPicture(IdatChunk& chunk, uint8_t interlaceMethod, RowEncoder& encoder);

}  // namespace tavlo
