#include "png/codec/encoder.h"

#include <algorithm>

#include "png/codec/adam7.h"
#include "png/codec/deflater.h"
#include "png/codec/filter_choice.h"
#include "png/codec/gather.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

void EncodeRow(IdatChunk& chunk, Deflater& deflater) {
    const uint8_t filterType = ChooseFilter(chunk);
    deflater.Feed(&filterType, 1);
    deflater.Feed(chunk.FilterRows[filterType].data(), chunk.RowLength);
}

}  // namespace

void EncodeSequential(IdatChunk& chunk, Deflater& deflater) {
    const IhdrChunk& header = *chunk.Owner->Header();
    const GatherRowProc gather =
        SelectGatherRow(header.ColourType, EncodedBitDepth(header.BitDepth));
    if (chunk.Height > 0) {
        const uint8_t* pixelRow = header.Bits + size_t(header.RowStride) * (chunk.Height - 1);
        const uint8_t* alphaRow = header.Alpha;
        const size_t alphaStep = header.Alpha ? chunk.Width : 0;
        for (uint32_t y = 0; y < chunk.Height; ++y) {
            gather(chunk, pixelRow, chunk.RawRow.data(), alphaRow);
            EncodeRow(chunk, deflater);
            // Rows are bottom-up in the section: step back, but never before its start.
            if (y + 1 < chunk.Height) pixelRow -= header.RowStride;
            alphaRow += alphaStep;
        }
    }
}

namespace {

void EncodePass(IdatChunk& chunk, Deflater& deflater, int pass, GatherPassRowProc gather) {
    const IhdrChunk& header = *chunk.Owner->Header();
    const Adam7Pass& p = Adam7Passes[size_t(pass)];
    chunk.RowLength =
        RowBytes(PassWidth(p, chunk.Width), header.ColourType, EncodedBitDepth(header.BitDepth));
    // An empty pass writes nothing at all, not even filter bytes.
    if (chunk.RowLength == 0 || p.StartRow >= chunk.Height) return;
    // The first row of every pass is filtered against zeros.
    std::fill_n(chunk.FilterRows[0].begin(), chunk.RowLength, 0);
    const size_t pixelStep = size_t(header.RowStride) * p.RowStep;
    const size_t alphaStep = header.Alpha ? size_t(chunk.Width) * p.RowStep : 0;
    const uint8_t* pixelRow =
        header.Bits + size_t(header.RowStride) * (chunk.Height - 1 - p.StartRow);
    const uint8_t* alphaRow =
        header.Alpha ? header.Alpha + size_t(chunk.Width) * p.StartRow : nullptr;
    for (uint32_t y = p.StartRow;;) {
        gather(chunk, pass, pixelRow, chunk.RawRow.data(), alphaRow);
        EncodeRow(chunk, deflater);
        y += p.RowStep;
        if (y >= chunk.Height) return;
        pixelRow -= pixelStep;
        alphaRow += alphaStep;
    }
}

}  // namespace

void EncodeInterlaced(IdatChunk& chunk, Deflater& deflater) {
    const IhdrChunk& header = *chunk.Owner->Header();
    const GatherPassRowProc gather =
        SelectGatherPassRow(header.ColourType, EncodedBitDepth(header.BitDepth));
    for (int pass = 0; pass < 7; ++pass) EncodePass(chunk, deflater, pass, gather);
}

}  // namespace tavlo
