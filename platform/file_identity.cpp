#include "platform/file_identity.h"

#include <sys/stat.h>

namespace tavlo {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           SameTime(ModificationTime, other.ModificationTime) &&
           SameTime(ChangeTime, other.ChangeTime);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, int64_t(info.st_size), info.st_mtim,
                        info.st_ctim};
}

}  // namespace tavlo
