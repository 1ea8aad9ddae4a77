#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "png/codec/raw_picture.h"
#include "png/shrink/filter_strategies.h"
#include "png/shrink/shrink_options.h"

namespace tavlo {

// How one strategy filtered a picture's image data, with the size its
// "IDAT" chunks took in a trial. The filtered bytes are not kept: a huge
// picture's weigh as much as the picture, and FilterPicture makes them again
// for the final deflaters.
struct Filtering {
    FilterStrategy Strategy = FilterStrategy::None;
    uint64_t TrialSize = UINT64_MAX;
    // The filtered bytes' length (0 when memory ran out) and a digest of
    // them, which tell two filterings' bytes apart.
    uint64_t DataBytes = 0;
    uint64_t Digest = 0;
};

// A filtering by strategy that made data, before any trial.
Filtering FilteringOf(FilterStrategy strategy, const std::vector<uint8_t>& data);

// Whether two filterings of one picture made the same bytes.
bool SameBytes(const Filtering& a, const Filtering& b);

// The strategies an effort tries on a picture: palette and low-depth
// pictures rarely gain from prediction, so filter None leads there.
std::vector<FilterStrategy> StrategiesFor(const RawFormat& format, int effort);

// The "IDAT" bytes of filtered data with libdeflate at a level; UINT64_MAX
// when they would exceed budget.
uint64_t TrialSize(const std::vector<uint8_t>& data, int level, uint64_t budget = UINT64_MAX);

// Filters the picture by each strategy, on up to threads threads (fewer
// for a large picture, each of whose trials holds its filtered bytes), and
// measures each with libdeflate at a level; the smallest first, as many as
// keep asks for (fewer when trials ran over the best one's budget).
std::vector<Filtering> BestFilterings(const RawPicture& picture, uint8_t interlaceMethod,
                                      const std::vector<FilterStrategy>& strategies, int level,
                                      size_t keep, unsigned threads);

// The threads, up to threads, whose trials together hold no more than a
// few tens of MiB when each holds bytes; at least one.
unsigned TrialThreads(unsigned threads, uint64_t bytes);

// The efforts whose final deflaters compress one filtering: one that several
// efforts chose gets the deflaters of each, so that a higher effort never
// loses what a lower one would have found.
using EffortSet = std::bitset<kExhaustiveEffort + 1>;

// Which runs of Zopfli a filtering gets: none; the quick run that
// the efforts from 2 on spend on an icon's data; or those and the long runs
// of a user who asked for Zopfli.
enum class ZopfliUse { None, Quick, Asked };

// The zlib stream of the image data compressed by the final deflaters of
// each effort in the set, and by the Zopfli runs of each, the smallest of
// them; nothing when memory ran out.
std::vector<uint8_t> FinalCompression(const std::vector<uint8_t>& data, EffortSet efforts,
                                      ZopfliUse zopfli, unsigned threads);

// Whether Zopfli may squeeze more than one candidate of data this large.
bool IsSmallForZopfli(size_t bytes);

}  // namespace tavlo
