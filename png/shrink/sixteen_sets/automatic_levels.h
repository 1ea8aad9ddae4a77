#pragma once

#include <cstdint>

namespace tavlo {

// The compression levels of the automatic mode's plan: the sixteen filter
// sets are compared at the first, the winner is written at the second. They
// live beside the search that uses them; the optimiser's plans name them.
inline constexpr uint8_t kAutomaticTrialLevel = 1;
inline constexpr uint8_t kAutomaticFinalLevel = 9;

}  // namespace tavlo
