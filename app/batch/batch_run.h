#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "app/batch/batch_options.h"
#include "app/batch/input_files.h"
#include "app/batch/optimize_file.h"

namespace tavlo {

// Takes each file's outcome, one call at a time, in the order of the files.
using OutcomeSink = std::function<void(const InputFile& file, const FileOutcome& outcome)>;

// The threads each file's trials may use when jobs workers share fileCount
// files: with fewer files than workers, the spare ones help, at least one.
unsigned ThreadsPerFile(unsigned jobs, size_t fileCount);

// Optimises the files with jobs workers that take them from a shared queue,
// and hands each outcome to sink as soon as it and all before it are done.
void RunBatch(const std::vector<InputFile>& files, const FileSettings& settings, unsigned jobs,
              const OutcomeSink& sink);

}  // namespace tavlo
