#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/file_attributes.h"
#include "platform/file_stream.h"
#include "platform/path.h"
#include "platform/temporary_file.h"

namespace tavlo {

namespace {

// The file that path names, links followed, so that a link stays a link;
// path itself for a file yet to be made; nothing for a link to nowhere.
std::optional<std::string> ResolveLinks(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (resolved) return std::string(resolved.get());
    struct stat info {};
    if (errno != ENOENT || ::lstat(path.c_str(), &info) == 0) return std::nullopt;
    return path;
}

std::string FolderOrDot(const std::string& path) {
    const std::string folder = FolderOf(path);
    return folder.empty() ? "." : folder;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file being replaced, open while its attributes are copied.
struct OriginalFile {
    OriginalFile() = default;
    OriginalFile(const OriginalFile&) = delete;
    OriginalFile& operator=(const OriginalFile&) = delete;
    ~OriginalFile() {
        if (Descriptor >= 0) ::close(Descriptor);
    }
    bool Exists() const { return Descriptor >= 0; }

    int Descriptor = -1;
    struct stat Status {};
};

// Opens the file at target, when there is one, unless it is one that must not
// be replaced; gives the reason then.
std::optional<ReplaceOutcome> OpenOriginal(const std::string& target, OriginalFile& original) {
    // The effective user decides, as for any write; root may write anything.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == ENOENT) return std::nullopt;
        const bool forbidden = errno == EACCES || errno == EPERM || errno == EROFS;
        return forbidden ? ReplaceOutcome::NotWritable : ReplaceOutcome::WriteFailed;
    }
    original.Descriptor = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (original.Descriptor < 0 || ::fstat(original.Descriptor, &original.Status) != 0 ||
        !S_ISREG(original.Status.st_mode)) {
        return ReplaceOutcome::WriteFailed;
    }
    // A rename gives only this name the new content; rewriting the file in
    // place instead would destroy it on a crash halfway.
    if (original.Status.st_nlink > 1) return ReplaceOutcome::HardLinked;
    return std::nullopt;
}

// Permission bits for a file that did not exist: what a plain create gives.
mode_t NewFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

ReplaceOutcome PrepareNewFile(const OriginalFile& original, int newFd) {
    if (!original.Exists()) {
        return ::fchmod(newFd, NewFilePermissions()) == 0 ? ReplaceOutcome::Replaced
                                                          : ReplaceOutcome::WriteFailed;
    }
    switch (CopyAttributes(original.Descriptor, original.Status, newFd)) {
        case AttributeCopy::Copied: return ReplaceOutcome::Replaced;
        case AttributeCopy::OwnerRefused: return ReplaceOutcome::OwnerNotKept;
        case AttributeCopy::Failed: break;
    }
    return ReplaceOutcome::WriteFailed;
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

// Renames the complete temporary file over the target, if the target is
// still the file that was read.
ReplaceOutcome PutInPlace(const TemporaryFile& temporary, const std::string& target,
                          const ReplaceOptions& options) {
    if (options.Original && IdentityOf(target) != *options.Original) {
        return ReplaceOutcome::ChangedMeanwhile;
    }
    if (options.Rename(temporary.Path.c_str(), target.c_str()) != 0) {
        return ReplaceOutcome::WriteFailed;
    }
    return ReplaceOutcome::Replaced;
}

}  // namespace

int RenameWithoutReplacing(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return -1;
    // A file system without that flag: a hard link is never made over a file.
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

std::string ReplaceFailureText(ReplaceOutcome outcome, const std::string& path,
                               const std::string& reason) {
    switch (outcome) {
        case ReplaceOutcome::Replaced: return "";
        case ReplaceOutcome::WriteFailed:
            return "Could not write " + path + (reason.empty() ? "" : " (" + reason + ")") +
                   "; the file was not changed.";
        case ReplaceOutcome::NotWritable:
            return "The file " + path + " is write-protected; it was not changed.";
        case ReplaceOutcome::OwnerNotKept:
            return "The file " + path +
                   " belongs to another user or group, which a new file cannot keep; it was not "
                   "changed.";
        case ReplaceOutcome::HardLinked:
            return "The file " + path +
                   " has other hard links, which would keep the old content; it was not changed.";
        case ReplaceOutcome::ChangedMeanwhile:
            return "The file " + path +
                   " was changed by someone else while it was optimized; Tavlo did not change it.";
    }
    return "";
}

ReplaceOutcome TryReplaceFile(const std::string& path,
                              const std::function<void(Stream&)>& writeContent,
                              const ReplaceOptions& options) {
    const std::optional<std::string> target = ResolveLinks(path);
    if (!target) return ReplaceOutcome::WriteFailed;
    OriginalFile original;
    if (const std::optional<ReplaceOutcome> refusal = OpenOriginal(*target, original)) {
        return *refusal;
    }
    const std::string folder = FolderOrDot(*target);
    RemoveStaleTemporaryFiles(folder);
    errno = 0;  // what is left of the clean-up is no reason for a failure to come
    TemporaryFile temporary = CreateTemporaryFile(folder);
    if (temporary.Descriptor < 0) return ReplaceOutcome::WriteFailed;

    ReplaceOutcome outcome = PrepareNewFile(original, temporary.Descriptor);
    if (outcome != ReplaceOutcome::Replaced) {
        ::close(temporary.Descriptor);
    } else {
        const bool written = WriteToDisk(temporary.Descriptor, writeContent, [&] {
            const bool timesKept = !options.KeepTimes || !original.Exists() ||
                                   CopyTimes(original.Status, temporary.Descriptor);
            return timesKept && NameTemporaryFile(temporary, folder);
        });
        outcome = written ? PutInPlace(temporary, *target, options) : ReplaceOutcome::WriteFailed;
    }
    if (outcome != ReplaceOutcome::Replaced) {
        // The reason of the failure, not of the clean-up, is the one to tell.
        const int reason = errno;
        if (!temporary.Path.empty()) ::unlink(temporary.Path.c_str());
        errno = reason;
        return outcome;
    }
    SyncFolder(folder);
    return outcome;
}

bool ReplaceFile(const std::string& path, const std::function<void(Stream&)>& writeContent) {
    return TryReplaceFile(path, writeContent, {}) == ReplaceOutcome::Replaced;
}

}  // namespace tavlo
