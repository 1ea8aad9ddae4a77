#include "png/shrink/plan.h"

#include <algorithm>

namespace tavlo {

EffortPlan EffortPlanFor(int effort) {
    if (effort <= 1) return {1, 2, 1};
    if (effort == 2) return {1, 5, 1};
    if (effort == 3) return {2, 8, 2};
    return {SIZE_MAX, 12, SIZE_MAX};
}

bool IsSmallPicture(uint64_t rawBytes) {
    return rawBytes < 64 * 1024;
}

int SearchEffort(int effort, uint64_t rawBytes) {
    effort = std::clamp(effort, 1, 3);
    return effort >= 2 && IsSmallPicture(rawBytes) ? effort + 1 : effort;
}

Plan SmallestFilesPlan(const ShrinkOptions& options) {
    return {PlanKind::SmallestFiles, options};
}

Plan AutomaticModePlan() {
    return {PlanKind::AutomaticMode, ShrinkOptions{}};
}

}  // namespace tavlo
