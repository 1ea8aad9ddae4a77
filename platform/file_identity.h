#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace tavlo {

// What tells the file that was read from whatever is at its path later: a
// different file put in its place has another device or inode, and a write
// into it changes its size, its modification time and its change time. The
// change time catches an edit that kept the size and set the modification
// time back, which anyone may do; no one but the system sets it.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    int64_t Size = 0;
    timespec ModificationTime{};
    timespec ChangeTime{};

    bool operator==(const FileIdentity& other) const;
};

// The identity of the file at path (symbolic links followed); nothing when
// there is no such file.
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace tavlo
