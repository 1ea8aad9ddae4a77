#include "app/batch/input_files.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "platform/file_identity.h"
#include "platform/path.h"

namespace tavlo {

namespace {

namespace fs = std::filesystem;

// One named folder read, with its subfolders when recursive.
class FolderWalk {
  public:
    FolderWalk(fs::path top, bool recursive) : top_(std::move(top)), recursive_(recursive) {}

    // The folder's files and what to tell of it, each in the order of their paths.
    std::vector<InputFile> Run(std::vector<PathNote>& notes) {
        for (pending_.push_back(top_); !pending_.empty();) {
            const fs::path folder = std::move(pending_.back());
            pending_.pop_back();
            Read(folder);
        }
        std::sort(found_.begin(), found_.end(),
                  [](const InputFile& a, const InputFile& b) { return a.Path < b.Path; });
        std::sort(notes_.begin(), notes_.end(),
                  [](const PathNote& a, const PathNote& b) { return a.Text < b.Text; });
        if (found_.empty() && !failed_) TellNoPictures();
        notes.insert(notes.end(), notes_.begin(), notes_.end());
        return std::move(found_);
    }

  private:
    void Read(const fs::path& folder) {
        std::error_code error;
        fs::directory_iterator it(folder, error), end;
        for (; !error && it != end; it.increment(error)) Take(*it);
        if (!error) return;
        notes_.push_back({folder.string() + ": could not be read (" + error.message() + ")", true});
        failed_ = true;
    }

    void Take(const fs::directory_entry& entry) {
        std::error_code error;
        const fs::file_status status = entry.symlink_status(error);
        if (fs::is_symlink(status)) {
            const bool wouldCount = HasPictureExtension(entry.path().string()) ||
                                    (recursive_ && fs::is_directory(entry.path(), error));
            if (wouldCount) {
                notes_.push_back({entry.path().string() +
                                  ": skipped: symbolic links in folders are not followed"});
            }
        } else if (fs::is_directory(status)) {
            if (recursive_) pending_.push_back(entry.path());
            hasSubfolders_ = true;
        } else if (fs::is_regular_file(status) && HasPictureExtension(entry.path().string())) {
            found_.push_back(
                {entry.path().string(), entry.path().lexically_relative(top_).string()});
        }
    }

    void TellNoPictures() {
        const bool hint = hasSubfolders_ && !recursive_;
        notes_.push_back({top_.string() + " holds no PNG, GIF or BMP files" +
                          (hint ? "; its subfolders are read with -r" : "")});
    }

    const fs::path top_;
    const bool recursive_;
    std::vector<fs::path> pending_;
    std::vector<InputFile> found_;
    std::vector<PathNote> notes_;
    bool hasSubfolders_ = false;
    bool failed_ = false;
};

std::vector<InputFile> FilesOfPath(const std::string& path, bool recursive,
                                   std::vector<PathNote>& notes) {
    std::error_code error;
    if (!fs::is_directory(path, error)) return {{path, FileNameOf(path)}};
    return FolderWalk(path, recursive).Run(notes);
}

// The same file reached under two names counts once: one device and inode.
// A path that names nothing is a key of its own, to be reported. One status
// read a file, where resolving the path would read every link on its way.
std::string IdentityKey(const std::string& path) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    if (!identity) return "path " + path;
    return std::to_string(identity->Device) + ":" + std::to_string(identity->Inode);
}

}  // namespace

bool HasPictureExtension(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    return extension == "png" || extension == "gif" || extension == "bmp";
}

std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<PathNote>* notes) {
    std::vector<PathNote> unheard;
    std::vector<InputFile> files;
    std::set<std::string> seen;
    for (const std::string& path : paths) {
        for (InputFile& file : FilesOfPath(path, recursive, notes ? *notes : unheard)) {
            if (seen.insert(IdentityKey(file.Path)).second) files.push_back(std::move(file));
        }
    }
    return files;
}

}  // namespace tavlo
