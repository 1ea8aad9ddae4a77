// Runs a fuzz target's entry point over files, without libFuzzer, so that the
// normal build and CTest can replay the seed corpus and every regression.
//
// Usage: NAME_fuzz_replay [--suffix=.ext] PATH...
// A PATH that is a folder is walked recursively (in name order); with
// --suffix, only files whose name ends with it (any case) are taken from the
// folders named after it. Named files are always replayed. A missing PATH is an error, so a
// corpus that went away does not pass unnoticed.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    if (suffix.size() > text.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool ReadFile(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    std::string suffix;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--suffix=", 0) == 0) {
            suffix = argument.substr(9);
            continue;
        }
        std::error_code error;
        const fs::path path(argument);
        if (fs::is_directory(path, error)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
                if (!entry.is_regular_file()) continue;
                if (!suffix.empty() &&
                    !EndsWithIgnoringCase(entry.path().filename().string(), suffix))
                    continue;
                found.push_back(entry.path());
            }
            if (error) {
                std::fprintf(stderr, "cannot walk %s: %s\n", argument.c_str(),
                             error.message().c_str());
                return 2;
            }
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(path, error)) {
            files.push_back(path);
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", argument.c_str());
            return 2;
        }
    }

    std::vector<uint8_t> bytes;
    for (const fs::path& file : files) {
        if (!ReadFile(file, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        // Named before the run, so a crash report says which file it was.
        std::fprintf(stderr, "%s\n", file.c_str());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "replayed %zu files\n", files.size());
    return 0;
}
