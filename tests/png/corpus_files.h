#pragma once

// The conformance pictures the tests read, both kept in tests/data: our own
// pictures in PngSuite's naming, each with its description
// (scripts/make-png-corpus.py), and the published PngSuite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tavlo::testing {

inline const std::filesystem::path kOwnCorpus =
    std::filesystem::path(TAVLO_TEST_DATA_DIR) / "pngsuite";
inline const std::filesystem::path kPublishedPngSuite =
    std::filesystem::path(TAVLO_TEST_DATA_DIR) / "pngsuite-published";

// The PNG files of a folder in name order. A folder without any fails the
// test: a corpus that went missing must not pass for one that passed.
inline std::vector<std::filesystem::path> PngFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    }
    if (files.empty()) ADD_FAILURE() << "no PNG files in " << folder;
    std::sort(files.begin(), files.end());
    return files;
}

// PngSuite names its damaged files with an x.
inline bool IsDamagedName(const std::filesystem::path& png) {
    return png.filename().string()[0] == 'x';
}

// The intact pictures of both corpora and of any further folders (an empty
// path names none).
inline std::vector<std::filesystem::path> IntactCorpusFiles(
    const std::vector<std::filesystem::path>& more = {}) {
    std::vector<std::filesystem::path> folders = {kOwnCorpus, kPublishedPngSuite};
    std::copy_if(more.begin(), more.end(), std::back_inserter(folders),
                 [](const std::filesystem::path& folder) { return !folder.empty(); });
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
