#pragma once

namespace tavlo {

class Deflater;
class IdatChunk;

// The saver's work before its deflater: feeds the held picture's rows,
// filtered as the image's settings choose, to any deflater; false, with
// nothing fed, when the picture cannot be written or memory is short.
bool EncodeImageData(IdatChunk& chunk, Deflater& deflater);

}  // namespace tavlo
