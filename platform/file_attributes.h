#pragma once

#include <sys/stat.h>

namespace tavlo {

enum class AttributeCopy {
    Copied,
    OwnerRefused,  // the new file may not belong to the old file's owner or group
    Failed,
};

// Gives the new file open as newFd what the old file open as originalFd
// (whose status is original) carries besides its bytes: owner and group,
// extended attributes (access control lists among them) and permission bits.
// A file system without extended attributes has none to copy.
AttributeCopy CopyAttributes(int originalFd, const struct stat& original, int newFd);

// Gives the new file the old file's access and modification times; this has
// to come after the last write, which sets them anew.
bool CopyTimes(const struct stat& original, int newFd);

}  // namespace tavlo
