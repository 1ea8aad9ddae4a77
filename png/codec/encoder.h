#pragma once

namespace tavlo {

class IdatChunk;
class Deflater;

// The drivers: gather every row of the held picture (or of every Adam7 pass),
// choose its filter and feed the filter byte and the filtered row to the
// deflater; the caller finishes the compressed stream. They expect Width,
// Height, BytesPerPixel, RawRow and FilterRows of IdatChunk set for the whole
// picture (RawRow and FilterRows[0] zero-filled), and a picture that can be
// encoded (see CanEncode).
void EncodeSequential(IdatChunk& chunk, Deflater& deflater);
void EncodeInterlaced(IdatChunk& chunk, Deflater& deflater);

}  // namespace tavlo
