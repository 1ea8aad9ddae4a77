#pragma once

#include <cstdint>
#include <iosfwd>

#include "app/batch/batch_report.h"
#include "app/batch/input_files.h"
#include "app/batch/optimize_file.h"

namespace tavlo {

// What a program reads of a batch: one JSON object on a line of its own for
// each file as soon as it is done, and a summary object last. Each names
// its "type": "file" or "summary". A name that is no UTF-8 text shows its
// stray bytes as U+FFFD.
class JsonReport {
  public:
    JsonReport(std::ostream& out, bool dryRun);

    void Add(const InputFile& file, const FileOutcome& outcome);
    void AddSkipped(const InputFile& file, uint64_t size);
    void Finish(const BatchReport::Totals& totals, double seconds);

  private:
    std::ostream& out_;
    bool dryRun_;
};

}  // namespace tavlo
