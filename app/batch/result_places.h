#pragma once

#include <string>
#include <vector>

#include "app/batch/batch_options.h"
#include "app/batch/input_files.h"
#include "app/rewrite/rewrite_outcome.h"

namespace tavlo {

// Where a file's result goes: beside it (or over it), or below the output
// folder at the place the file had below the folder it was found in; a GIF
// or BMP file's result is a PNG file.
std::string ResultPath(const InputFile& file, const FileSettings& settings);

// Where a copy of the file itself goes below the output folder, when its
// result is no smaller than the file.
std::string CopyPath(const InputFile& file, const FileSettings& settings);

// With an output folder, two files whose results would go to one place
// would overwrite each other: each later one is marked as taken by the
// first, which keeps the place.
void MarkTakenResultPlaces(std::vector<InputFile>& files, const FileSettings& settings);

// Whether a GIF or BMP file's rewrite found its PNG file at its place
// already, which an earlier run made: the file's work is done, though this
// run made nothing. A place that another file of this run takes is no such
// file.
bool PngMadeEarlier(const InputFile& file, const RewriteResult& result);

}  // namespace tavlo
