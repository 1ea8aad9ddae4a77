#pragma once

#include <cstdint>

#include "platform/dib.h"
#include "platform/zeroed_buffer.h"
#include "png/chunk.h"
#include "png/codec/pixel_format.h"

namespace tavlo {

class Bitmap;
class ChunkWalker;
class Stream;

// The largest width and height a header may give.
constexpr uint32_t kMaxPngSide = 65535;

// The header chunk. It also owns the decoded picture (the image buffer):
// a bottom-up bitmap section of 1, 4, 8 or 24 bits per pixel with rows
// padded to 4 bytes, its 256-entry palette in BitmapInfo, and for colour
// types 4 and 6 a top-down alpha plane of one byte per pixel.
class IhdrChunk : public Chunk {
  public:
    using Chunk::Chunk;

    // Makes a zero-filled buffer for Width, Height, ColourType and BitDepth.
    // Returns false, with no buffer, when the picture is over the owner's
    // limit or the memory cannot be had.
    bool CreateImageBuffer();
    void FreeImageBuffer();
    PixelFormat Pixels() const { return {ColourType, BitDepth, InterlaceMethod}; }
    // Fills the header fields and the buffer from a bitmap (conversion of GIF
    // and BMP pictures); false when the picture is too large to hold.
    bool CopyBitmapPixels(const Bitmap& bitmap);

    bool HasPalette = false;
    tavlo::BitmapInfo BitmapInfo;
    uint32_t RowStride = 0;
    uint8_t* Bits = nullptr;
    uint8_t* Alpha = nullptr;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t BitDepth = 0;
    uint8_t ColourType = 0;
    uint8_t CompressionMethod = 0;
    uint8_t FilterMethod = 0;
    uint8_t InterlaceMethod = 0;

  private:
    ZeroedBuffer section_;
    ZeroedBuffer alphaPlane_;
};

// Bits per pixel of the held section for a colour type and bit depth; 0 when
// the combination is not a PNG one.
uint16_t SectionBitsPerPixel(uint8_t colourType, uint8_t bitDepth);

bool LoadHeader(Chunk& chunk, ChunkWalker& walker);
void SaveHeader(Chunk& chunk, Stream& stream);

}  // namespace tavlo
