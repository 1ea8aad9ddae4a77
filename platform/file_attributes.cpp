#include "platform/file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace tavlo {

namespace {

bool NoAttributesHere() {
    return errno == ENOTSUP;
}

// Reads a list or a value whose size may change between asking for the size
// and reading it: query gives the size with a null buffer, else fills it.
template <typename Query>
std::optional<std::vector<char>> ReadSized(Query query) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = query(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::vector<char> buffer(static_cast<size_t>(size));
        const ssize_t got = query(buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(size_t(got));
            return buffer;
        }
        if (errno != ERANGE) return std::nullopt;
    }
    return std::nullopt;
}

bool CopyExtendedAttributes(int originalFd, int newFd) {
    const auto names = ReadSized(
        [originalFd](char* buffer, size_t size) { return ::flistxattr(originalFd, buffer, size); });
    if (!names) return NoAttributesHere();
    for (const char* name = names->data(); name < names->data() + names->size();
         name += std::strlen(name) + 1) {
        const auto value = ReadSized([originalFd, name](char* buffer, size_t size) {
            return ::fgetxattr(originalFd, name, buffer, size);
        });
        if (!value) {
            if (errno == ENODATA) continue;  // removed since it was listed
            return false;
        }
        if (::fsetxattr(newFd, name, value->data(), value->size(), 0) != 0) return false;
    }
    return true;
}

}  // namespace

AttributeCopy CopyAttributes(int originalFd, const struct stat& original, int newFd) {
    // In this order: a change of owner clears the set-user-ID and set-group-ID
    // bits, and the permission bits must not stop setting the attributes.
    if (::fchown(newFd, original.st_uid, original.st_gid) != 0) {
        return errno == EPERM ? AttributeCopy::OwnerRefused : AttributeCopy::Failed;
    }
    if (!CopyExtendedAttributes(originalFd, newFd)) return AttributeCopy::Failed;
    if (::fchmod(newFd, original.st_mode & 07777) != 0) return AttributeCopy::Failed;
    return AttributeCopy::Copied;
}

bool CopyTimes(const struct stat& original, int newFd) {
    const timespec times[2] = {original.st_atim, original.st_mtim};
    return ::futimens(newFd, times) == 0;
}

}  // namespace tavlo
