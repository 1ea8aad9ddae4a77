#include "app/batch/file_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tavlo {

std::vector<std::string> ReadFileList(std::istream& list, char separator) {
    std::vector<std::string> names;
    for (std::string name; std::getline(list, name, separator);) {
        // A list written on Windows ends its lines with CR LF.
        if (separator == '\n' && !name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::vector<std::string>> FileListFrom(const std::string& source, char separator,
                                                     std::istream& standardInput,
                                                     std::string& error) {
    if (source == "-") return ReadFileList(standardInput, separator);
    std::ifstream file(source, std::ios::binary);
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::string> names = ReadFileList(file, separator);
    if (file.bad()) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return names;
}

}  // namespace tavlo
