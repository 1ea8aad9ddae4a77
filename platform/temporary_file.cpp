#include "platform/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <functional>
#include <limits>
#include <string_view>

namespace tavlo {

namespace {

constexpr std::string_view kPrefix = ".tavlo-tmp-";
// Names this process tries before it gives up; only its own earlier files
// can take them.
constexpr int kNameAttempts = 1000;

std::string PathIn(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string TemporaryName(int attempt) {
    return std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// Tries the temporary names in folder in turn until makeFile succeeds on
// one; gives that path, or an empty one.
std::string FirstFreeName(const std::string& folder,
                          const std::function<bool(const std::string& path)>& makeFile) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string path = PathIn(folder, TemporaryName(attempt));
        if (makeFile(path)) return path;
        if (errno != EEXIST) return "";
    }
    return "";
}

// Takes a number from the front of text as std::to_string writes it: digits
// only, without leading zeros; false when text does not start with one.
bool TakeNumber(std::string_view& text, long long& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const size_t length = size_t(end - text.data());
    if (error != std::errc() || length == 0 || text[0] == '-' || (text[0] == '0' && length > 1))
        return false;
    text.remove_prefix(length);
    return true;
}

// The process that named a temporary file; 0 for any name TemporaryName
// would not have written, which may be someone else's file.
pid_t ProcessOf(std::string_view name) {
    if (!name.starts_with(kPrefix)) return 0;
    name.remove_prefix(kPrefix.size());
    long long pid = 0;
    long long attempt = 0;
    if (!TakeNumber(name, pid) || !name.starts_with('-')) return 0;
    name.remove_prefix(1);
    if (!TakeNumber(name, attempt) || !name.empty()) return 0;
    if (attempt >= kNameAttempts || pid > std::numeric_limits<pid_t>::max()) return 0;
    return pid_t(pid);
}

bool IsRunning(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

TemporaryFile CreateTemporaryFile(const std::string& folder) {
    TemporaryFile file;
    file.Descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file.Descriptor >= 0) return file;
    file.Path = FirstFreeName(folder, [&file](const std::string& path) {
        file.Descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return file.Descriptor >= 0;
    });
    return file;
}

bool NameTemporaryFile(TemporaryFile& file, const std::string& folder) {
    if (!file.Path.empty()) return true;
    const std::string procPath = "/proc/self/fd/" + std::to_string(file.Descriptor);
    file.Path = FirstFreeName(folder, [&](const std::string& path) {
        // Linking by the descriptor itself needs a privilege; the link in
        // /proc does not.
        return ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) ==
                   0 ||
               ::linkat(file.Descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
    });
    return !file.Path.empty();
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) return;
    const int folderFd = ::dirfd(entries);
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t pid = ProcessOf(entry->d_name);
        if (pid <= 0 || IsRunning(pid)) continue;
        struct stat info {};
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

}  // namespace tavlo
