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
};

// Whether the path's name ends in ".png", ".gif" or ".bmp" (in any case).
bool HasPictureExtension(const std::string& path);

// The files that the paths name: a file as it is, whatever its extension (a
// path that does not exist is taken too, to be reported); a folder's PNG,
// GIF and BMP files, and with recursive those of all its subfolders
// (symbolically linked folders are not entered). Each file comes once, in
// the order of the paths.
std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& paths, bool recursive);

}  // namespace tavlo
