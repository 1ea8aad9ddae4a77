#include "platform/memory_limits.h"

#include <unistd.h>

#include <algorithm>

namespace tavlo {

uint64_t MaxPictureBytes() {
    static const uint64_t limit = [] {
        constexpr uint64_t kFourGiB = uint64_t(4) << 30;
        long pages = ::sysconf(_SC_PHYS_PAGES);
        long pageSize = ::sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || pageSize <= 0) return kFourGiB;
        return std::min(kFourGiB, uint64_t(pages) * uint64_t(pageSize) / 2);
    }();
    return limit;
}

}  // namespace tavlo
