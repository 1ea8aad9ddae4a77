#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "platform/file_stream.h"
#include "platform/path.h"

namespace tavlo {

namespace {

RenameStep renameStep = ::rename;

// Permission bits for the new file: the old file's, or what a plain create gives.
mode_t PermissionsFor(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOrDot(const std::string& path) {
    const std::string folder = FolderOf(path);
    return folder.empty() ? "." : folder;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A file with no name in the folder of path: a process killed while writing
// it leaves nothing behind. -1 where the file system has no such files.
int OpenUnnamedBeside(const std::string& path) {
    return ::open(FolderOrDot(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

int OpenNamedBeside(const std::string& path, std::string& temporaryPath) {
    std::string pattern = path + ".tavlo-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) temporaryPath = name.data();
    return fd;
}

// Gives the unnamed file a temporary name beside path, for the rename.
std::optional<std::string> NameUnnamed(int fd, const std::string& path) {
    std::random_device randomDevice;
    std::mt19937 random(randomDevice());
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = path + ".tavlo-" + std::to_string(random() % 1000000000u);
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
            return name;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// Writes the content through a stream on fd (which the stream closes) and
// pushes it to the disk; lastStep runs while fd is still open.
bool WriteToDisk(int fd, const std::function<void(Stream&)>& writeContent,
                 const std::function<bool()>& lastStep) {
    auto stream = FileStream::AdoptForWriting(fd);
    if (!stream) {
        ::close(fd);
        return false;
    }
    writeContent(*stream);
    return stream->FlushToDisk() && lastStep();
}

}  // namespace

void SetRenameStepForTesting(RenameStep step) { renameStep = step ? step : ::rename; }

bool ReplaceFile(const std::string& path, const std::function<void(Stream&)>& writeContent) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return false;

    std::string temporaryPath;
    int fd = OpenUnnamedBeside(path);
    const bool unnamed = fd >= 0;
    if (!unnamed) fd = OpenNamedBeside(path, temporaryPath);
    if (fd < 0) return false;
    if (::fchmod(fd, PermissionsFor(path)) != 0) {
        ::close(fd);
        if (!unnamed) ::unlink(temporaryPath.c_str());
        return false;
    }
    const bool written = WriteToDisk(fd, writeContent, [&] {
        if (!unnamed) return true;
        std::optional<std::string> name = NameUnnamed(fd, path);
        if (name) temporaryPath = *name;
        return name.has_value();
    });
    if (!written || renameStep(temporaryPath.c_str(), path.c_str()) != 0) {
        if (!temporaryPath.empty()) ::unlink(temporaryPath.c_str());
        return false;
    }
    SyncFolder(FolderOrDot(path));
    return true;
}

}  // namespace tavlo
