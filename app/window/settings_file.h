#pragma once

#include <string>

namespace tavlo {

// The value of key in [section] of an initialisation file, or fallback when
// the file, the section or the key is missing. Section and key names match
// without regard to case; blanks around names and values are ignored.
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback);

}  // namespace tavlo
