#pragma once

// How much memory a test made the process touch. A small hostile file may
// make a reader reserve a large block (calloc leaves it untouched), but it
// must never make it write one; peak resident memory tells the two apart.

#include <sys/resource.h>

#include <cstdint>

namespace tavlo::test {

inline uint64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss) * 1024;
}

// What touching nothing large may still cost: the reader's small buffers,
// and under AddressSanitizer the shadow that marks a reserved block, one
// byte for every eight of the largest block reserved.
inline uint64_t TouchBudget(uint64_t largestReserved) {
    uint64_t budget = uint64_t(64) << 20;
#if defined(__SANITIZE_ADDRESS__)
    budget += largestReserved / 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    budget += largestReserved / 8;
#endif
#endif
    (void)largestReserved;
    return budget;
}

}  // namespace tavlo::test
