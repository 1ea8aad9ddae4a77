#pragma once

#include <cstddef>
#include <cstdint>

#include "png/shrink/shrink_options.h"
#include "png/shrink/sixteen_sets/automatic_levels.h"

namespace tavlo {

// The two ways the optimiser goes about a file.
enum class PlanKind {
    // The smallest-files mode: every format that holds the picture exactly,
    // filter strategies, the strongest deflaters, a metadata policy.
    SmallestFiles,
    // The automatic mode: the picture as the window holds it (8 bits a
    // sample, colours through the gamma tables, 2-bit grey written as
    // 4-bit), the sixteen filter sets measured at level 1, the winner
    // written at level 9 without interlacing, and no chunks but IHDR,
    // PLTE, tRNS, IDAT and IEND.
    AutomaticMode,
};

struct Plan {
    PlanKind Kind = PlanKind::SmallestFiles;
    // What the smallest-files plans are made of; the automatic mode's plan
    // takes nothing from it.
    ShrinkOptions Options;
};

// How hard each effort of the smallest-files plans tries: the formats that
// go on to the filter search, the libdeflate level that measures the
// strategies, and the filterings that the final deflaters compress.
struct EffortPlan {
    size_t Formats;
    int TrialLevel;
    size_t Finalists;
};
EffortPlan EffortPlanFor(int effort);

// Whether a picture of rawBytes of rows costs the search so little that it
// can try more.
bool IsSmallPicture(uint64_t rawBytes);

// The effort whose search a picture of rawBytes of rows gets: a small
// picture costs so little that efforts 2 and 3 search it as the next effort
// up would (3 becoming the exhaustive search).
int SearchEffort(int effort, uint64_t rawBytes);

Plan SmallestFilesPlan(const ShrinkOptions& options);
Plan AutomaticModePlan();

}  // namespace tavlo
