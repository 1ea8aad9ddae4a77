#pragma once

#include <cstdint>
#include <string>

#include "app/batch/batch_options.h"
#include "app/batch/input_files.h"

namespace tavlo {

enum class FileResult {
    Optimized,  // a smaller file with the same picture was written (or would be, in a dry run)
    AlreadySmallest,  // nothing smaller was found; nothing was written
    Failed,           // nothing was written, for the reason given
};

struct FileOutcome {
    FileResult Result = FileResult::Failed;
    uint64_t OriginalSize = 0;
    uint64_t NewSize = 0;
    // Where the result goes: the file itself, a file in the output folder, or
    // the PNG file made from a GIF or BMP file.
    std::string TargetPath;
    std::string Failure;
    double Seconds = 0;
};

// Makes one file as small as Tavlo can without changing its picture: a PNG
// file is rewritten (in place or into the output folder), a GIF or BMP file
// gets a PNG file of its own, never written over an existing one. Nothing is
// written unless the new file is smaller and, read back, shows exactly the
// original picture. Never throws.
FileOutcome OptimizeFile(const InputFile& file, const FileSettings& settings);

}  // namespace tavlo
