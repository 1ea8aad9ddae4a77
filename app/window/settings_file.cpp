#include "app/window/settings_file.h"

#include <algorithm>
#include <fstream>

namespace tavlo {

namespace {

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback) {
    std::ifstream file(path);
    std::string line;
    bool inSection = false;
    while (std::getline(file, line)) {
        std::string text = Trimmed(line);
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            inSection = SameName(Trimmed(text.substr(1, text.size() - 2)), section);
            continue;
        }
        size_t equals = text.find('=');
        if (inSection && equals != std::string::npos &&
            SameName(Trimmed(text.substr(0, equals)), key)) {
            return Trimmed(text.substr(equals + 1));
        }
    }
    return fallback;
}

}  // namespace tavlo
