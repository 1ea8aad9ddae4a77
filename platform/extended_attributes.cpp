#include "platform/extended_attributes.h"

#include <sys/xattr.h>

#include <vector>

namespace tavlo {

std::optional<std::string> ReadExtendedAttribute(const std::string& path, const std::string& name,
                                                 size_t maxSize) {
    // One read into a buffer of the largest size taken: a longer value fails
    // with ERANGE, which is no value of ours.
    std::vector<char> buffer(maxSize);
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), buffer.data(), buffer.size());
    if (size < 0) return std::nullopt;
    return std::string(buffer.data(), size_t(size));
}

bool WriteExtendedAttribute(const std::string& path, const std::string& name,
                            const std::string& value) {
    return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

}  // namespace tavlo
