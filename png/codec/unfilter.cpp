#include "png/codec/unfilter.h"

#include <algorithm>

#include "png/codec/paeth.h"
#include "png/idat_chunk.h"

namespace tavlo {

namespace {

// Each reconstructs x from its neighbours   c b
//                                           a x
// where a and c are 0 for the first pixel of a row and b and c are 0 on the
// first row of a picture or pass.

void UnfilterSub(uint8_t* row, uint32_t n, uint32_t d) {
    for (uint32_t i = d; i < n; ++i) row[i] = uint8_t(row[i] + row[i - d]);
}

void UnfilterUp(uint8_t* __restrict row, const uint8_t* __restrict prior, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

void UnfilterAverage(uint8_t* __restrict row, const uint8_t* __restrict prior, uint32_t n,
                     uint32_t d) {
    const uint32_t head = std::min(d, n);
    for (uint32_t i = 0; i < head; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
    for (uint32_t i = head; i < n; ++i) {
        row[i] = uint8_t(row[i] + ((unsigned(prior[i]) + row[i - d]) >> 1));
    }
}

void UnfilterPaeth(uint8_t* __restrict row, const uint8_t* __restrict prior, uint32_t n,
                   uint32_t d) {
    const uint32_t head = std::min(d, n);
    // With no left neighbours the predictor is always the byte above.
    for (uint32_t i = 0; i < head; ++i) row[i] = uint8_t(row[i] + prior[i]);
    for (uint32_t i = head; i < n; ++i) {
        row[i] = uint8_t(row[i] + PaethPredictor(row[i - d], prior[i], prior[i - d]));
    }
}

}  // namespace

void UnfilterBytes(uint8_t filterType, uint8_t* row, const uint8_t* prior, uint32_t count,
                   uint32_t distance) {
    switch (filterType) {
        case 1: UnfilterSub(row, count, distance); break;
        case 2: UnfilterUp(row, prior, count); break;
        case 3: UnfilterAverage(row, prior, count, distance); break;
        case 4: UnfilterPaeth(row, prior, count, distance); break;
        default: break;  // None, and the types no PNG writer may use
    }
}

void UnfilterRow(IdatChunk& chunk) {
    uint8_t* row = chunk.DecodeRows[chunk.CurrentRow].data();
    const uint8_t* prior = chunk.DecodeRows[1 - chunk.CurrentRow].data();
    UnfilterBytes(row[0], row + 1, prior + 1, chunk.RowLength, chunk.BytesPerPixel);
}

}  // namespace tavlo
