#include "png/codec/decoder.h"

#include <algorithm>

#include "png/codec/adam7.h"
#include "png/codec/placement.h"
#include "png/codec/row_reader.h"
#include "png/codec/unfilter.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

void FillGreyPalette(IhdrChunk& header, const uint8_t gammaTable[256]) {
    if (header.ColourType != 0 && header.ColourType != 4) return;
    const uint32_t bitsPerPixel = SectionBitsPerPixel(header.ColourType, header.BitDepth);
    if (bitsPerPixel == 0 || bitsPerPixel > 8) return;
    const uint32_t levels = 1u << bitsPerPixel;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint8_t level = gammaTable[i * 255 / (levels - 1)];
        header.BitmapInfo.Colors[i] = {level, level, level, 0};
    }
}

void DecodeSequential(IdatChunk& chunk, CodecStream& z, uint32_t& crc) {
    const IhdrChunk& header = *chunk.Owner->Header();
    const PlaceRowProc place = SelectPlaceRow(header.ColourType, header.BitDepth);
    uint8_t* pixelRow = header.Bits + size_t(header.RowStride) * (chunk.Height - 1);
    uint8_t* alphaRow = header.Alpha;
    const size_t alphaStep = header.Alpha ? chunk.Width : 0;
    for (uint32_t y = 0; y < chunk.Height; ++y) {
        uint8_t* row = chunk.DecodeRows[chunk.CurrentRow].data();
        const int32_t got = ReadRowData(chunk, z, row, crc, chunk.RowLength + 1);
        if (got <= 0) return;
        UnfilterRow(chunk);
        place(chunk, row + 1, pixelRow, alphaRow);
        chunk.CurrentRow = uint8_t(1 - chunk.CurrentRow);
        // Rows are bottom-up in the section: step back, but never before its start.
        if (y + 1 < chunk.Height) pixelRow -= header.RowStride;
        alphaRow += alphaStep;
    }
}

namespace {

// One pass: false when decoding must end altogether.
bool DecodePass(IdatChunk& chunk, CodecStream& z, uint32_t& crc, int pass, PlacePassRowProc place) {
    const IhdrChunk& header = *chunk.Owner->Header();
    const Adam7Pass& p = Adam7Passes[size_t(pass)];
    chunk.RowLength = RowBytes(PassWidth(p, chunk.Width), header.ColourType, header.BitDepth);
    if (chunk.RowLength == 0 || p.StartRow >= chunk.Height) return true;
    // The first row of every pass is unfiltered against zeros.
    uint8_t* prior = chunk.DecodeRows[1 - chunk.CurrentRow].data();
    std::fill(prior + 1, prior + 1 + chunk.RowLength, 0);
    const size_t pixelStep = size_t(header.RowStride) * p.RowStep;
    const size_t alphaStep = header.Alpha ? size_t(chunk.Width) * p.RowStep : 0;
    uint8_t* pixelRow = header.Bits + size_t(header.RowStride) * (chunk.Height - 1 - p.StartRow);
    uint8_t* alphaRow = header.Alpha ? header.Alpha + size_t(chunk.Width) * p.StartRow : nullptr;
    for (uint32_t y = p.StartRow;;) {
        uint8_t* row = chunk.DecodeRows[chunk.CurrentRow].data();
        const int32_t got = ReadRowData(chunk, z, row, crc, chunk.RowLength + 1);
        if (got < 0) return false;
        if (got == 0) return true;
        UnfilterRow(chunk);
        place(chunk, pass, row + 1, pixelRow, alphaRow);
        chunk.CurrentRow = uint8_t(1 - chunk.CurrentRow);
        y += p.RowStep;
        if (y >= chunk.Height) return true;
        pixelRow -= pixelStep;
        alphaRow += alphaStep;
    }
}

}  // namespace

void DecodeInterlaced(IdatChunk& chunk, CodecStream& z, uint32_t& crc) {
    const IhdrChunk& header = *chunk.Owner->Header();
    const PlacePassRowProc place = SelectPlacePassRow(header.ColourType, header.BitDepth);
    for (int pass = 0; pass < 7; ++pass) {
        if (!DecodePass(chunk, z, crc, pass, place)) return;
    }
}

}  // namespace tavlo
