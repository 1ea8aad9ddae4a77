#include "png/shrink/plan.h"

namespace tavlo {

EffortPlan EffortPlanFor(int effort) {
    if (effort <= 1) return {1, 2, 1};
    if (effort == 2) return {1, 5, 1};
    return {2, 8, 2};
}

Plan SmallestFilesPlan(const ShrinkOptions& options) {
    return {PlanKind::SmallestFiles, options};
}

Plan AutomaticModePlan() {
    return {PlanKind::AutomaticMode, ShrinkOptions{}};
}

}  // namespace tavlo
