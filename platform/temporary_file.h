#pragma once

#include <string>

namespace tavlo {

// A new file being written beside the file it is going to replace. Its name,
// ".tavlo-tmp-<process id>-<n>", is short, so that it fits in a folder
// wherever the longest file name fits, and it tells a later run which
// process left it behind.
struct TemporaryFile {
    int Descriptor = -1;
    std::string Path;  // empty while the file has no name
};

// Opens a new temporary file in folder: an unnamed one where the file system
// has them (a process killed while writing it leaves nothing behind), else
// a named one. Descriptor is -1 when neither can be made.
TemporaryFile CreateTemporaryFile(const std::string& folder);

// Gives an unnamed temporary file its name in folder, for the rename that
// puts it in place; false when it cannot have one.
bool NameTemporaryFile(TemporaryFile& file, const std::string& folder);

// Removes the temporary files in folder whose process no longer runs: a
// process killed between naming its file and the rename leaves one.
void RemoveStaleTemporaryFiles(const std::string& folder);

}  // namespace tavlo
