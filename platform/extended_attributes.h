#pragma once

#include <optional>
#include <string>

namespace tavlo {

// A short value kept in the extended attribute name of the file at path
// (symbolic links followed). Nothing when the file has no such attribute, the
// file system keeps none, or the value is longer than maxSize.
std::optional<std::string> ReadExtendedAttribute(const std::string& path, const std::string& name,
                                                 size_t maxSize);

// Sets the extended attribute name of the file at path to value. False when it
// could not be set: most often a file system without extended attributes, or
// a file the user may not change.
bool WriteExtendedAttribute(const std::string& path, const std::string& name,
                            const std::string& value);

}  // namespace tavlo
