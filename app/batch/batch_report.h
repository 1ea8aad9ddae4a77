#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "app/batch/input_files.h"
#include "app/batch/optimize_file.h"

namespace tavlo {

// What the user sees of a batch: one line per file (results on out, failures
// on err), a summary line at the end, and on a terminal a progress bar on err
// that is cleared before each line.
class BatchReport {
  public:
    struct Settings {
        size_t FileCount = 0;
        // Only failures are reported.
        bool Quiet = false;
        // err is a terminal, where a progress bar can be redrawn in place.
        bool Terminal = false;
        bool DryRun = false;
    };

    BatchReport(std::ostream& out, std::ostream& err, const Settings& settings);

    void Add(const InputFile& file, const FileOutcome& outcome);
    // A failure goes to err and fails the batch; anything else is told
    // unless quiet.
    void AddNote(const PathNote& note);
    void Finish(double seconds);

    // 0 when no file and no path failed, else 1.
    int ExitStatus() const { return failed_ == 0 && !notesFailed_ ? 0 : 1; }

  private:
    void PrintResult(const InputFile& file, const FileOutcome& outcome);
    void DrawProgress();
    void ClearProgress();
    bool ShowsProgress() const { return settings_.Terminal && !settings_.Quiet; }

    std::ostream& out_;
    std::ostream& err_;
    Settings settings_;
    size_t optimized_ = 0;
    size_t alreadySmallest_ = 0;
    size_t failed_ = 0;
    uint64_t sizeBefore_ = 0;
    uint64_t sizeAfter_ = 0;
    bool notesFailed_ = false;
    bool progressShown_ = false;
};

}  // namespace tavlo
