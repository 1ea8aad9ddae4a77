#include "app/batch/optimize_file.h"

#include <chrono>
#include <filesystem>

#include "app/batch/result_places.h"
#include "app/rewrite/result_writer.h"
#include "app/rewrite/rewrite_file.h"

namespace tavlo {

namespace {

namespace fs = std::filesystem;

RewriteResult Rewrite(const InputFile& file, const FileSettings& settings) {
    RewriteJob job;
    job.Path = file.Path;
    job.Target = ResultPath(file, settings);
    if (!file.TargetTakenBy.empty()) {
        RewriteResult taken = ResultOf(RewriteOutcome::TargetExists);
        taken.Detail = file.TargetTakenBy;
        taken.TargetPath = job.Target;
        return taken;
    }
    job.Plan = SmallestFilesPlan(settings.Shrink);
    job.DryRun = settings.DryRun;
    job.UpdateTime = settings.UpdateTime;
    return RewriteFile(job);
}

// The output folder gets the file as it is; a failure to copy it is the
// file's outcome.
void CopyIntoOutFolder(const InputFile& file, const FileSettings& settings, FileOutcome& outcome) {
    const std::string copy = CopyPath(file, settings);
    std::error_code error;
    if (fs::equivalent(file.Path, copy, error)) return;
    outcome.CopiedTo = copy;
    if (settings.DryRun) return;
    const RewriteResult copied = CopyAsItIs(file.Path, copy, settings.UpdateTime);
    if (copied.Outcome == RewriteOutcome::Rewritten) return;
    outcome.Rewrite = copied;
    outcome.Rewrite.TargetPath = copy;
}

}  // namespace

FileOutcome OptimizeFile(const InputFile& file, const FileSettings& settings) {
    const auto start = std::chrono::steady_clock::now();
    FileOutcome outcome;
    try {
        outcome.Rewrite = Rewrite(file, settings);
        if (outcome.Rewrite.Outcome == RewriteOutcome::AlreadySmallest &&
            !settings.OutFolder.empty()) {
            CopyIntoOutFolder(file, settings, outcome);
        }
    } catch (...) {
        // The copy reads the whole file once more, which memory may not hold.
        outcome.Rewrite = ResultOfCurrentException();
    }
    outcome.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

}  // namespace tavlo
