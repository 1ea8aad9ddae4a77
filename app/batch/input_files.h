#pragma once

#include <string>
#include <vector>

namespace tavlo {

// One file of a batch.
struct InputFile {
    // As the user names it, or the folder's path joined with the file's path below it.
    std::string Path;
    // Where the result goes below an output folder: the path below the folder
    // the file was found in, or the file name of a file given by itself.
    std::string RelativePath;
    // The earlier file of the batch whose result goes to the same place
    // below the output folder; this one is then refused. Empty for none.
    std::string TargetTakenBy = {};
};

// What the user hears of the paths beside the files found: a symbolic link
// that was not followed, a folder that gave no files or could not be read.
struct PathNote {
    // Names the path.
    std::string Text;
    // The path was not read as asked: the batch fails.
    bool Failure = false;
};

// Whether the path's name ends in ".png", ".gif" or ".bmp" (in any case).
bool HasPictureExtension(const std::string& path);

// The files that the paths name: a file as it is, whatever its extension (a
// path that does not exist is taken too, to be reported; a symbolic link is
// followed); a folder's PNG, GIF and BMP files, and with recursive those of
// all its subfolders. Inside a folder symbolic links are not followed, so
// that nothing outside the tree is rewritten and a loop ends; each one that
// would have counted is told in notes. Each file comes once, in the order of
// the paths.
std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<PathNote>* notes = nullptr);

}  // namespace tavlo
