#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tavlo {

// The names a list holds, each ended by separator (the last one may lack it):
// a new line, with one carriage return before it taken as part of the line's
// end, or a NUL character, with which any name a file may have can be listed
// (new lines and carriage returns in names included). Empty names are passed
// over.
std::vector<std::string> ReadFileList(std::istream& list, char separator);

// The names listed in the file at source, or in standardInput when source is
// "-"; nothing when the file cannot be read, with the system's words in
// error.
std::optional<std::vector<std::string>> FileListFrom(const std::string& source, char separator,
                                                     std::istream& standardInput,
                                                     std::string& error);

}  // namespace tavlo
