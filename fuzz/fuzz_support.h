#pragma once

// Small helpers the fuzz targets share.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tavlo::fuzz {

// Encoding work grows with the picture while the input stays small; beyond
// this a round trip would make every run slow without finding more.
constexpr uint64_t kMaxEncodedPictureBytes = uint64_t(4) << 20;

inline bool SmallEnoughToEncode(uint64_t heldBytes) {
    return heldBytes <= kMaxEncodedPictureBytes;
}

// A broken property: say which, then abort so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] inline void Fail(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("fuzz property broken: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    std::abort();
}

}  // namespace tavlo::fuzz
