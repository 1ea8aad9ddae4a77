#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavlo {

// The most a single decoded picture may hold: the smaller of 4 GiB and half
// the memory this process may use, which is the machine's physical memory
// or, inside a container, its control group's limit where that is lower.
// A small file can declare a huge picture; this is the line past which we
// refuse it instead of trying.
uint64_t MaxPictureBytes();

// The memory that work may take now: the control group's limit where one
// is set, otherwise the memory the system says is available.
uint64_t MemoryForWork();

// The memory limit of the control group that a /proc/self/cgroup text names,
// read below cgroupRoot (normally /sys/fs/cgroup), for both cgroup versions;
// none when no limit is set or none can be read.
std::optional<uint64_t> CgroupMemoryLimit(const std::string& procSelfCgroup,
                                          const std::string& cgroupRoot);

}  // namespace tavlo
