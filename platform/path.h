#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavlo {

// The folder part of a path, without the last separator; empty for a bare name.
std::string FolderOf(const std::string& path);
// The file name part of a path.
std::string FileNameOf(const std::string& path);
// The text after the last "." of the file name, lower-cased in ASCII; empty without a ".".
std::string ExtensionOf(const std::string& path);
// The path with the text from the last "." of its file name on replaced by newExtension
// (which includes its dot); a name without a "." gets newExtension appended.
std::string ReplaceExtension(const std::string& path, const std::string& newExtension);
// True when a regular file (not a folder) exists at path.
bool IsExistingFile(const std::string& path);
// The size of the file at path, or nothing when it cannot be found.
std::optional<uint64_t> FileSize(const std::string& path);

}  // namespace tavlo
