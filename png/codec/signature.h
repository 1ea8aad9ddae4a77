#pragma once

#include <cstdint>

namespace tavlo {

// The eight bytes every PNG file starts with.
inline constexpr uint8_t PngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace tavlo
