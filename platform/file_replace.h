#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_identity.h"
#include "platform/stream.h"

namespace tavlo {

// Why a file was not replaced.
enum class ReplaceOutcome {
    Replaced,
    WriteFailed,       // the new file could not be written in full (a full disk, a size limit...)
    NotWritable,       // the user may not write the file
    OwnerNotKept,      // a new file could not be given the old one's owner or group
    HardLinked,        // the file has other names, which would keep the old content
    ChangedMeanwhile,  // the file is no longer the one that was read
};

// The message for a file at path that was not replaced; reason, the
// system's words for a failed write, where they are known.
std::string ReplaceFailureText(ReplaceOutcome outcome, const std::string& path,
                               const std::string& reason = "");

// Puts the finished file (from) in place of the target (to); rename(2) unless
// a test needs it to fail.
using RenameStep = std::function<int(const char* from, const char* to)>;

// A rename step for files that must be new: it fails (EEXIST) instead of
// replacing a file that somebody made at the target meanwhile.
int RenameWithoutReplacing(const char* from, const char* to);

struct ReplaceOptions {
    // The file as it was read: when given, a file that no longer matches it
    // is left alone.
    std::optional<FileIdentity> Original;
    // The new file keeps the old one's access and modification times.
    bool KeepTimes = false;
    RenameStep Rename = ::rename;
};

// Replaces (or creates) the file at path with what writeContent writes. A
// symbolic link stays and its target is replaced. The new file keeps the old
// one's owner, group, permission bits and extended attributes; a file whose
// owner or group cannot be kept, that the user may not write, or that has
// other hard links is refused. The new content goes to a temporary file in
// the same folder (unnamed until it is complete, where the file system
// allows), which is flushed to disk and then renamed over the target, so a
// crash or a failed write at any moment leaves the old file as it was.
// After WriteFailed, errno holds the system's reason (0 when none was given).
ReplaceOutcome TryReplaceFile(const std::string& path,
                              const std::function<void(Stream&)>& writeContent,
                              const ReplaceOptions& options);

// TryReplaceFile with the default options; true when the file was replaced.
bool ReplaceFile(const std::string& path, const std::function<void(Stream&)>& writeContent);

}  // namespace tavlo
