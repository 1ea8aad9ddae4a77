#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void SetRenameStepForTesting(RenameStep step) { renameStep = step ? step : ::rename; }

bool ReplaceFile(const std::string& path, const std::function<void(Stream&)>& writeContent) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return false;

    std::string pattern = path + ".tavlo-XXXXXX";
    std::vector<char> temporaryName(pattern.begin(), pattern.end());
    temporaryName.push_back('\0');
    int fd = ::mkstemp(temporaryName.data());
    if (fd < 0) return false;
    const std::string temporaryPath(temporaryName.data());

    bool written = ::fchmod(fd, PermissionsFor(path)) == 0;
    auto stream = FileStream::AdoptForWriting(fd);
    if (!stream) {
        ::close(fd);
        written = false;
    } else if (written) {
        writeContent(*stream);
        written = stream->FlushToDisk();
    }
    stream.reset();

    if (!written || renameStep(temporaryPath.c_str(), path.c_str()) != 0) {
        ::unlink(temporaryPath.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

}  // namespace tavlo
