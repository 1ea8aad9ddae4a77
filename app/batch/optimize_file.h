#pragma once

#include "app/batch/batch_options.h"
#include "app/batch/input_files.h"
#include "app/rewrite/rewrite_outcome.h"

namespace tavlo {

struct FileOutcome {
    RewriteResult Rewrite;
    double Seconds = 0;
};

// Makes one file as small as Tavlo can without changing its picture, with
// the smallest-files plan of the settings: a PNG file is rewritten (in place
// or into the output folder), a GIF or BMP file gets a PNG file of its own,
// never written over an existing one. Never throws.
FileOutcome OptimizeFile(const InputFile& file, const FileSettings& settings);

}  // namespace tavlo
