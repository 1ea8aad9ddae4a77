#include "platform/trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace tavlo {

namespace {

namespace fs = std::filesystem;

fs::path TrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return fs::path(data) / "Trash";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / ".local/share/Trash";
}

// A path as a trash info file writes it: every byte but letters, digits,
// '/' and "-_.~" as %XX.
std::string Escaped(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-_.~", c)) {
            escaped += char(c);
        } else {
            escaped += {'%', kHex[c >> 4], kHex[c & 15]};
        }
    }
    return escaped;
}

std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Takes a name in the trash by making its info file, which no other program
// can then take: "name", else "name.2", "name.3"... A name whose file is
// there without its info is passed over too.
int ReserveName(const fs::path& trash, const std::string& name, std::string& taken) {
    for (int n = 1; n < 1000; ++n) {
        taken = n == 1 ? name : name + "." + std::to_string(n);
        std::error_code error;
        if (fs::exists(fs::symlink_status(trash / "files" / taken, error))) continue;
        const fs::path info = trash / "info" / (taken + ".trashinfo");
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::optional<TrashEntry> CopyIntoTrash(const std::string& path, std::string& failure) {
    std::error_code error;
    const fs::path original = fs::absolute(path, error);
    const fs::path trash = TrashFolder();
    // A trash of our making is the user's alone.
    for (const char* part : {"files", "info"}) {
        if (fs::create_directories(trash / part, error))
            fs::permissions(trash, fs::perms::owner_all, error);
        if (error) break;
    }
    std::string name;
    const int fd = error ? -1 : ReserveName(trash, original.filename().string(), name);
    if (fd < 0) {
        failure = error ? error.message() : std::strerror(errno);
        return std::nullopt;
    }
    TrashEntry entry{(trash / "files" / name).string(),
                     (trash / "info" / (name + ".trashinfo")).string()};
    const std::string info = "[Trash Info]\nPath=" + Escaped(original.string()) +
                             "\nDeletionDate=" + LocalTimeNow() + "\n";
    const bool written = ::write(fd, info.data(), info.size()) == ssize_t(info.size());
    const int reason = errno;
    ::close(fd);
    if (!written || !fs::copy_file(original, entry.File, error)) {
        failure = error ? error.message() : std::strerror(reason);
        TakeOutOfTrash(entry);
        return std::nullopt;
    }
    return entry;
}

void TakeOutOfTrash(const TrashEntry& entry) {
    std::error_code error;
    fs::remove(entry.File, error);
    fs::remove(entry.Info, error);
}

}  // namespace tavlo
