#pragma once

#include <string>

#include "app/batch/batch_options.h"
#include "app/batch/input_files.h"
#include "app/rewrite/rewrite_outcome.h"

namespace tavlo {

struct FileOutcome {
    RewriteResult Rewrite;
    double Seconds = 0;
    // Where the file itself goes below the output folder, as nothing smaller
    // was found: copied there (in a dry run, it would be) unless the outcome
    // tells why not. Empty when no copy is wanted.
    std::string CopiedTo = {};
};

// Makes one file as small as Tavlo can without changing its picture, with
// the smallest-files plan of the settings: a PNG file is rewritten (in place
// or into the output folder), a GIF or BMP file gets a PNG file of its own.
// A file that is already as small as it gets is copied as it is into the
// output folder, which thus holds every file of the batch. Nothing is ever
// written over a file that is not the one rewritten. Never throws.
FileOutcome OptimizeFile(const InputFile& file, const FileSettings& settings);

}  // namespace tavlo
