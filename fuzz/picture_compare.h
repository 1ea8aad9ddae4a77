#pragma once

namespace tavlo {

class PngImage;

// True when a picture read back from a file holds what the encoder meant to
// write from `written`: the same size and pixel format, the same palette
// indices, grey levels and alpha, and colour samples (truecolour and palette
// entries) that equal `written`'s after its own encode map and the reader's
// gamma table.
bool HoldsWrittenPicture(const PngImage& written, const PngImage& readBack);

}  // namespace tavlo
