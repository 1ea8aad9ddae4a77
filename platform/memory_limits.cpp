#include "platform/memory_limits.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace tavlo {

namespace {

// A limit file holds a number of bytes, or "max" for none.
std::optional<uint64_t> ReadLimitFile(const std::string& path) {
    std::ifstream in(path);
    uint64_t value = 0;
    if (!(in >> value)) return std::nullopt;
    return value;
}

// The files that may hold our group's limit. A container usually sees its
// own group at the root; on a host the group's path lies below it.
std::vector<std::string> LimitFiles(const std::string& procSelfCgroup, const std::string& root) {
    std::vector<std::string> files = {root + "/memory.max", root + "/memory/memory.limit_in_bytes"};
    std::istringstream lines(procSelfCgroup);
    for (std::string line; std::getline(lines, line);) {
        // hierarchy-id:controllers:path
        const size_t first = line.find(':');
        const size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) files.push_back(root + path + "/memory.max");
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');) {
            if (name == "memory")
                files.push_back(root + "/memory" + path + "/memory.limit_in_bytes");
        }
    }
    return files;
}

uint64_t PhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
    return uint64_t(pages) * uint64_t(pageSize);
}

// MemAvailable of /proc/meminfo; the physical memory when it cannot be read.
uint64_t AvailableMemory() {
    std::ifstream in("/proc/meminfo");
    std::string name;
    uint64_t kib = 0;
    while (in >> name >> kib) {
        if (name == "MemAvailable:") return kib * 1024;
        in.ignore(256, '\n');
    }
    return PhysicalMemory();
}

std::string OwnCgroups() {
    std::ifstream in("/proc/self/cgroup");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<uint64_t> CgroupMemoryLimit(const std::string& procSelfCgroup,
                                          const std::string& cgroupRoot) {
    std::optional<uint64_t> limit;
    for (const std::string& file : LimitFiles(procSelfCgroup, cgroupRoot)) {
        if (const std::optional<uint64_t> value = ReadLimitFile(file))
            limit = std::min(limit.value_or(*value), *value);
    }
    return limit;
}

uint64_t MaxPictureBytes() {
    static const uint64_t limit = [] {
        constexpr uint64_t kFourGiB = uint64_t(4) << 30;
        const uint64_t usable =
            std::min(PhysicalMemory(),
                     CgroupMemoryLimit(OwnCgroups(), "/sys/fs/cgroup").value_or(UINT64_MAX));
        return std::min(kFourGiB, usable / 2);
    }();
    return limit;
}

uint64_t MemoryForWork() {
    if (const std::optional<uint64_t> limit = CgroupMemoryLimit(OwnCgroups(), "/sys/fs/cgroup"))
        return *limit;
    return AvailableMemory();
}

}  // namespace tavlo
