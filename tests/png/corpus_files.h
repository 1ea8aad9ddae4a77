#pragma once

// The conformance pictures the tests read: our own copy of PngSuite in
// tests/data and the published one beside the checkout.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tavlo::testing {

// The PNG files of a folder in name order; none where it is missing.
inline std::vector<std::filesystem::path> PngFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (folder.empty() || !std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// PngSuite names its damaged files with an x.
inline bool IsDamagedName(const std::filesystem::path& png) {
    return png.filename().string()[0] == 'x';
}

// The intact pictures of both corpora and of any further folders.
inline std::vector<std::filesystem::path> IntactCorpusFiles(
    const std::vector<std::filesystem::path>& more = {}) {
    std::vector<std::filesystem::path> folders = {
        std::filesystem::path(TAVLO_TEST_DATA_DIR) / "pngsuite", TAVLO_PNGSUITE_DIR};
    folders.insert(folders.end(), more.begin(), more.end());
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& folder : folders) {
        for (const std::filesystem::path& png : PngFilesIn(folder)) {
            if (!IsDamagedName(png)) files.push_back(png);
        }
    }
    return files;
}

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tavlo::testing
