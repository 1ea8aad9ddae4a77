#pragma once

#include <optional>
#include <string>

namespace tavlo {

// A copy of a file in the desktop's trash, the freedesktop.org trash in the
// user's home: the file under files/ and what restores it under info/.
struct TrashEntry {
    std::string File;
    std::string Info;
};

// Puts a copy of the file at path into the trash, where a file manager shows
// it as that file, deleted now, and restores it to its place; the file itself
// stays. Nothing, with the system's reason in failure, when it cannot.
std::optional<TrashEntry> CopyIntoTrash(const std::string& path, std::string& failure);

// Takes a copy out of the trash again, for a file that was not changed after all.
void TakeOutOfTrash(const TrashEntry& entry);

}  // namespace tavlo
