#pragma once

#include <functional>
#include <string>

#include "platform/stream.h"

namespace tavlo {

// Replaces (or creates) the file at path with what writeContent writes.
// The new content goes to a temporary file in the same folder (unnamed until
// it is complete, where the file system allows), which is flushed to disk and
// then renamed over the target, so a crash or a failed write at any moment
// leaves the old file as it was. The target keeps its
// permission bits. Returns false, with the old file untouched, on any failure.
bool ReplaceFile(const std::string& path, const std::function<void(Stream&)>& writeContent);

// The step that puts the finished file in place is rename(2); tests put a
// failing one here to see that the old file survives it. Null restores it.
using RenameStep = int (*)(const char* from, const char* to);
void SetRenameStepForTesting(RenameStep step);

}  // namespace tavlo
