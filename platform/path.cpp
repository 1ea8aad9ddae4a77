#include "platform/path.h"

#include <sys/stat.h>

namespace tavlo {

namespace {

size_t FileNameStart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

size_t ExtensionDot(const std::string& path) {
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < FileNameStart(path)) return std::string::npos;
    return dot;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    size_t start = FileNameStart(path);
    if (start == 0) return "";
    if (start == 1) return "/";
    return path.substr(0, start - 1);
}

std::string FileNameOf(const std::string& path) {
    return path.substr(FileNameStart(path));
}

std::string ExtensionOf(const std::string& path) {
    size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return extension;
}

std::string ReplaceExtension(const std::string& path, const std::string& newExtension) {
    size_t dot = ExtensionDot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + newExtension;
}

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<uint64_t> FileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return uint64_t(info.st_size);
}

}  // namespace tavlo
