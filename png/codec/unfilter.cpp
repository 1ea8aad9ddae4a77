#include <cstddef>
#include <utility>

#include "png/codec/filters.h"

namespace tavlo {

namespace {

// Each reconstructs x from its neighbours   c b
//                                           a x
// where a and c are 0 for the first pixel of a row and b and c are 0 on the
// first row of a picture or pass.
//
// Sub, Average and Paeth depend on the byte just reconstructed. Reading it
// back from memory would put a store-to-load round trip on that chain for
// every byte, so for the usual pixel sizes the left and upper-left pixels are
// carried in registers instead, one lane per byte of the pixel.

// Calls f(k) for k = 0 to D - 1 with k a constant, so that the lanes are
// unrolled and their carried bytes can live in registers.
template <uint32_t D, typename F>
inline void ForEachLane(F f) {
    [&]<size_t... K>(std::index_sequence<K...>) {
        (f(uint32_t(K)), ...);
    }
    (std::make_index_sequence<D>());
}

void UnfilterUp(uint8_t* __restrict row, const uint8_t* __restrict prior, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

template <uint32_t D>
void UnfilterSub(uint8_t* row, uint32_t n) {
    uint8_t a[D] = {};
    for (uint32_t i = 0; i + D <= n; i += D) {
        ForEachLane<D>([&](uint32_t k) { a[k] = row[i + k] = uint8_t(row[i + k] + a[k]); });
    }
}

template <uint32_t D>
void UnfilterAverage(uint8_t* __restrict row, const uint8_t* __restrict prior, uint32_t n) {
    uint8_t a[D] = {};
    for (uint32_t i = 0; i + D <= n; i += D) {
        ForEachLane<D>([&](uint32_t k) {
            a[k] = row[i + k] = uint8_t(row[i + k] + ((unsigned(prior[i + k]) + a[k]) >> 1));
        });
    }
}

template <uint32_t D>
void UnfilterPaeth(uint8_t* __restrict row, const uint8_t* __restrict prior, uint32_t n) {
    uint8_t a[D] = {}, c[D] = {};
    for (uint32_t i = 0; i + D <= n; i += D) {
        ForEachLane<D>([&](uint32_t k) {
            const uint8_t b = prior[i + k];
            a[k] = row[i + k] = uint8_t(row[i + k] + PaethPredictor(a[k], b, c[k]));
            c[k] = b;
        });
    }
}

// Any distance; also what is left past the last whole pixel of the fast
// loops, which only rows of a damaged length have.
void UnfilterAnyDistance(uint8_t filterType, uint8_t* row, const uint8_t* prior, uint32_t n,
                         uint32_t d, uint32_t from) {
    for (uint32_t i = from; i < n; ++i) {
        const unsigned a = i >= d ? row[i - d] : 0, b = prior[i], c = i >= d ? prior[i - d] : 0;
        switch (filterType) {
            case 1: row[i] = uint8_t(row[i] + a); break;
            case 3: row[i] = uint8_t(row[i] + ((a + b) >> 1)); break;
            case 4:
                row[i] = uint8_t(row[i] + PaethPredictor(uint8_t(a), uint8_t(b), uint8_t(c)));
                break;
            default: break;
        }
    }
}

template <uint32_t D>
void UnfilterWithDistance(uint8_t filterType, uint8_t* row, const uint8_t* prior, uint32_t n) {
    switch (filterType) {
        case 1: UnfilterSub<D>(row, n); break;
        case 3: UnfilterAverage<D>(row, prior, n); break;
        case 4: UnfilterPaeth<D>(row, prior, n); break;
        default: return;
    }
    UnfilterAnyDistance(filterType, row, prior, n, D, n - n % D);
}

}  // namespace

void UnfilterBytes(uint8_t filterType, uint8_t* row, const uint8_t* prior, uint32_t count,
                   uint32_t distance) {
    if (filterType == 2) return UnfilterUp(row, prior, count);
    switch (distance) {
        case 1: return UnfilterWithDistance<1>(filterType, row, prior, count);
        case 2: return UnfilterWithDistance<2>(filterType, row, prior, count);
        case 3: return UnfilterWithDistance<3>(filterType, row, prior, count);
        case 4: return UnfilterWithDistance<4>(filterType, row, prior, count);
        case 6: return UnfilterWithDistance<6>(filterType, row, prior, count);
        case 8: return UnfilterWithDistance<8>(filterType, row, prior, count);
        default: return UnfilterAnyDistance(filterType, row, prior, count, distance, 0);
    }
}

}  // namespace tavlo
