/*
 * Gives one search thread per hardware thread, clamped from 1 (also when the count is unknown) to
 * 64.
 */
#include "png/shrink/sixteen_sets/search_workers.h"

#include <algorithm>
#include <thread>

namespace tavlo {

int SearchWorkerCount() {
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
}

}  // namespace tavlo
