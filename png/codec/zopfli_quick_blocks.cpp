#include "png/codec/zopfli_quick_blocks.h"

// Zopfli's inner headers declare C functions without saying so to C++.
extern "C" {
#include <zopfli/deflate.h>
#include <zopfli/lz77.h>
#include <zopfli/squeeze.h>
#include <zopfli/symbols.h>
#include <zopfli/zopfli.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace tavlo {

namespace {

// As many blocks as Zopfli's own search makes at most.
constexpr size_t kMostBlocks = 15;
// Where a block may end: about this many evenly spaced places in the parse.
constexpr size_t kPlaces = 256;

// Zopfli's parse of the data, released with it.
class Parse {
  public:
    Parse(const uint8_t* data, size_t size) {
        ZopfliOptions options;
        ZopfliInitOptions(&options);
        ZopfliBlockState state;
        ZopfliInitBlockState(&options, 0, size, 1, &state);
        ZopfliInitLZ77Store(data, &store_);
        ZopfliLZ77Optimal(&state, data, 0, size, 1, &store_);
        ZopfliCleanBlockState(&state);
    }
    ~Parse() { ZopfliCleanLZ77Store(&store_); }
    Parse(const Parse&) = delete;
    Parse& operator=(const Parse&) = delete;

    const ZopfliLZ77Store& Store() const { return store_; }
    // The exact bits of the symbols from one to another as a block of its best type.
    double BlockBits(size_t from, size_t to) const {
        return ZopfliCalculateBlockSizeAutoType(&store_, from, to);
    }

  private:
    ZopfliLZ77Store store_;
};

// How many of each symbol the parse holds before one of its places, and
// the extra bits of the lengths and distances among them.
struct Counts {
    size_t Symbol = 0;  // the place: the index of the next symbol
    std::array<uint32_t, 288> LiteralsAndLengths{};
    std::array<uint32_t, 32> Distances{};
    uint64_t ExtraBits = 0;
};

std::vector<Counts> CountsAtPlaces(const ZopfliLZ77Store& store) {
    const size_t step = store.size / kPlaces + 1;
    std::vector<Counts> places;
    Counts running;
    for (size_t i = 0; i < store.size; ++i) {
        if (i % step == 0) {
            running.Symbol = i;
            places.push_back(running);
        }
        ++running.LiteralsAndLengths[store.ll_symbol[i]];
        if (store.dists[i] == 0) continue;
        ++running.Distances[store.d_symbol[i]];
        running.ExtraBits += uint64_t(ZopfliGetLengthSymbolExtraBits(store.ll_symbol[i]) +
                                      ZopfliGetDistSymbolExtraBits(store.d_symbol[i]));
    }
    running.Symbol = store.size;
    places.push_back(running);
    return places;
}

// Bits of one alphabet's symbols between two places under their own code,
// and the symbols used, whose code lengths the block's header must give.
template <size_t N>
double EntropyBits(const std::array<uint32_t, N>& from, const std::array<uint32_t, N>& to,
                   size_t& used) {
    double total = 0;
    for (size_t s = 0; s < N; ++s) total += to[s] - from[s];
    double bits = 0;
    for (size_t s = 0; s < N; ++s) {
        const double count = to[s] - from[s];
        if (count == 0) continue;
        ++used;
        bits += count * std::log2(total / count);
    }
    return bits;
}

// An estimate of a block's bits that is quick enough to try every place:
// what each symbol costs under a code of the block's own statistics, and a
// few bits of header for each symbol it uses.
double EstimatedBits(const Counts& from, const Counts& to) {
    constexpr double kHeaderBitsPerSymbol = 4;
    constexpr double kHeaderBits = 40;
    size_t used = 0;
    double bits = EntropyBits(from.LiteralsAndLengths, to.LiteralsAndLengths, used) +
                  EntropyBits(from.Distances, to.Distances, used);
    // The end-of-block symbol.
    used += from.Symbol == to.Symbol ? 0 : 1;
    return bits + double(to.ExtraBits - from.ExtraBits) + kHeaderBitsPerSymbol * double(used) +
           kHeaderBits;
}

// The best place to end a block inside [first, last] by the estimate, and
// the bits it saves there; none when no place saves any.
struct Cut {
    size_t Place = 0;
    double Saved = 0;
};
Cut BestCut(const std::vector<Counts>& places, size_t first, size_t last) {
    const double whole = EstimatedBits(places[first], places[last]);
    Cut best;
    for (size_t place = first + 1; place < last; ++place) {
        const double saved = whole - EstimatedBits(places[first], places[place]) -
                             EstimatedBits(places[place], places[last]);
        if (saved > best.Saved) best = {place, saved};
    }
    return best;
}

// The places where blocks end, the end of the data included: the cut the
// estimate likes best is made when Zopfli's exact count agrees that it pays.
std::vector<size_t> BlockEnds(const Parse& parse, const std::vector<Counts>& places) {
    std::vector<size_t> ends = {0, places.size() - 1};
    std::vector<bool> settled = {false};  // per block: no cut of it pays
    while (ends.size() <= kMostBlocks) {
        Cut best;
        size_t block = 0;
        for (size_t b = 0; b + 1 < ends.size(); ++b) {
            if (settled[b]) continue;
            const Cut cut = BestCut(places, ends[b], ends[b + 1]);
            if (cut.Saved > best.Saved) {
                best = cut;
                block = b;
            }
        }
        if (best.Saved <= 0) break;
        const size_t from = places[ends[block]].Symbol, at = places[best.Place].Symbol,
                     to = places[ends[block + 1]].Symbol;
        if (parse.BlockBits(from, at) + parse.BlockBits(at, to) >= parse.BlockBits(from, to)) {
            settled[block] = true;
            continue;
        }
        ends.insert(ends.begin() + ptrdiff_t(block) + 1, best.Place);
        settled.insert(settled.begin() + ptrdiff_t(block) + 1, false);
    }
    return ends;
}

}  // namespace

std::vector<uint8_t> DeflateInQuickBlocks(const uint8_t* data, size_t size, int iterations) {
    std::vector<size_t> starts = {0};
    if (size > 0) {
        const Parse parse(data, size);
        const std::vector<Counts> places = CountsAtPlaces(parse.Store());
        const std::vector<size_t> ends = BlockEnds(parse, places);
        for (size_t i = 1; i + 1 < ends.size(); ++i)
            starts.push_back(parse.Store().pos[places[ends[i]].Symbol]);
    }
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = std::max(iterations, 1);
    options.blocksplitting = 0;
    unsigned char bitPointer = 0;
    unsigned char* output = nullptr;
    size_t outputSize = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const bool last = i + 1 == starts.size();
        ZopfliDeflatePart(&options, 2, last, data, starts[i], last ? size : starts[i + 1],
                          &bitPointer, &output, &outputSize);
    }
    std::vector<uint8_t> stream(output, output + outputSize);
    std::free(output);
    return stream;
}

}  // namespace tavlo
