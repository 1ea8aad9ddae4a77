#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "app/batch/input_files.h"
#include "app/batch/optimize_file.h"

namespace tavlo {

// What the user sees of a batch: one line per file (results on out, failures
// on err), a summary line at the end, and on a terminal a progress bar on err
// that is cleared before each line. Names are shown as TerminalText shows
// them.
class BatchReport {
  public:
    struct Settings {
        size_t FileCount = 0;
        // Only failures are reported.
        bool Quiet = false;
        // err is a terminal, where a progress bar can be redrawn in place.
        bool Terminal = false;
        bool DryRun = false;
        // The summary tells how much smaller the files could be, and any
        // file that could be makes the status 1.
        bool Check = false;
    };

    // The files counted so far and their sizes (those that failed left out).
    struct Totals {
        size_t Optimized = 0;
        size_t AlreadySmallest = 0;
        size_t Skipped = 0;
        size_t Failed = 0;
        uint64_t SizeBefore = 0;
        uint64_t SizeAfter = 0;

        size_t Files() const { return Optimized + AlreadySmallest + Skipped + Failed; }
    };

    BatchReport(std::ostream& out, std::ostream& err, const Settings& settings);

    void Add(const InputFile& file, const FileOutcome& outcome);
    // A failure goes to err and fails the batch; anything else is told
    // unless quiet.
    void AddNote(const PathNote& note);
    // A file of size bytes that an earlier run left as small as this one
    // would make it; only the summary counts it.
    void AddSkipped(const InputFile& file, uint64_t size);
    void Finish(double seconds);

    // 0 when no file and no path failed (and, in a check, none could be made
    // smaller), else 1.
    int ExitStatus() const {
        return failed_ == 0 && !notesFailed_ && !(settings_.Check && optimized_ > 0) ? 0 : 1;
    }
    Totals Counted() const;

  private:
    void PrintResult(const InputFile& file, const FileOutcome& outcome);
    void DrawProgress();
    void ClearProgress();
    void PrintCheckSummary(double seconds);
    std::string SkippedClause() const;
    bool ShowsProgress() const { return settings_.Terminal && !settings_.Quiet; }

    std::ostream& out_;
    std::ostream& err_;
    Settings settings_;
    size_t optimized_ = 0;
    size_t alreadySmallest_ = 0;
    size_t failed_ = 0;
    size_t skipped_ = 0;
    uint64_t sizeBefore_ = 0;
    uint64_t sizeAfter_ = 0;
    bool notesFailed_ = false;
    bool progressShown_ = false;
};

}  // namespace tavlo
