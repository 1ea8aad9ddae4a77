#pragma once

#include <cstdint>

namespace tavlo {

// The most a single decoded picture may hold: the smaller of 4 GiB and half
// the machine's physical memory. A small file can declare a huge picture;
// this is the line past which we refuse it instead of trying.
uint64_t MaxPictureBytes();

}  // namespace tavlo
