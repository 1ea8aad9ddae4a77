#include "platform/file_identity.h"

#include <sys/stat.h>

namespace tavlo {

bool FileIdentity::operator==(const FileIdentity& other) const {
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           ModificationTime.tv_sec == other.ModificationTime.tv_sec &&
           ModificationTime.tv_nsec == other.ModificationTime.tv_nsec;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, int64_t(info.st_size), info.st_mtim};
}

}  // namespace tavlo
