#include "app/batch/input_files.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/path.h"

namespace tavlo {

namespace {

namespace fs = std::filesystem;

bool IsPictureFile(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.is_regular_file(error) && HasPictureExtension(entry.path().string());
}

template <typename Iterator>
std::vector<InputFile> PicturesIn(const fs::path& folder) {
    std::vector<InputFile> found;
    std::error_code error;
    // A subfolder that cannot be read is passed over; the rest still counts.
    for (Iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (!IsPictureFile(*it)) continue;
        found.push_back({it->path().string(), it->path().lexically_relative(folder).string()});
    }
    std::sort(found.begin(), found.end(),
              [](const InputFile& a, const InputFile& b) { return a.Path < b.Path; });
    return found;
}

std::vector<InputFile> FilesOfPath(const std::string& path, bool recursive) {
    std::error_code error;
    if (!fs::is_directory(path, error)) return {{path, FileNameOf(path)}};
    if (recursive) return PicturesIn<fs::recursive_directory_iterator>(path);
    return PicturesIn<fs::directory_iterator>(path);
}

// The same file reached under two names counts once.
std::string IdentityKey(const std::string& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

}  // namespace

bool HasPictureExtension(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    return extension == "png" || extension == "gif" || extension == "bmp";
}

std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& paths, bool recursive) {
    std::vector<InputFile> files;
    std::set<std::string> seen;
    for (const std::string& path : paths) {
        for (InputFile& file : FilesOfPath(path, recursive)) {
            if (seen.insert(IdentityKey(file.Path)).second) files.push_back(std::move(file));
        }
    }
    return files;
}

}  // namespace tavlo
