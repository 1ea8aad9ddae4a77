#include "app/batch/batch_report.h"

#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

#include "app/rewrite/terminal_text.h"

namespace tavlo {

namespace {

constexpr size_t kBarWidth = 20;

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// "-10.9%": the change from before to after.
std::string Change(uint64_t before, uint64_t after) {
    if (before == 0) return "0.0%";
    const double percent = (double(after) - double(before)) * 100.0 / double(before);
    return (percent > 0 ? "+" : "") + Fixed(percent, 1) + "%";
}

std::string Sizes(uint64_t before, uint64_t after) {
    return std::to_string(before) + " -> " + std::to_string(after) + " bytes (" +
           Change(before, after) + ")";
}

std::string Seconds(double seconds) {
    return Fixed(seconds, 2) + " s";
}

std::string Plural(size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

BatchReport::BatchReport(std::ostream& out, std::ostream& err, const Settings& settings)
    : out_(out), err_(err), settings_(settings) {
    if (ShowsProgress()) DrawProgress();
}

void BatchReport::Add(const InputFile& file, const FileOutcome& outcome) {
    const RewriteResult& result = outcome.Rewrite;
    switch (CategoryOf(result.Outcome)) {
        case OutcomeCategory::Failed: ++failed_; break;
        case OutcomeCategory::Rewritten:
            ++optimized_;
            sizeBefore_ += result.OriginalSize;
            sizeAfter_ += result.NewSize;
            break;
        case OutcomeCategory::AlreadySmallest:
            ++alreadySmallest_;
            sizeBefore_ += result.OriginalSize;
            sizeAfter_ += result.OriginalSize;
            break;
    }
    ClearProgress();
    PrintResult(file, outcome);
    if (ShowsProgress()) DrawProgress();
}

void BatchReport::AddNote(const PathNote& note) {
    notesFailed_ |= note.Failure;
    if (settings_.Quiet && !note.Failure) return;
    ClearProgress();
    err_ << TerminalText(note.Text) << "\n" << std::flush;
    if (ShowsProgress()) DrawProgress();
}

void BatchReport::AddSkipped(const InputFile&, uint64_t size) {
    ++skipped_;
    sizeBefore_ += size;
    sizeAfter_ += size;
    if (ShowsProgress()) DrawProgress();
}

BatchReport::Totals BatchReport::Counted() const {
    return {optimized_, alreadySmallest_, skipped_, failed_, sizeBefore_, sizeAfter_};
}

void BatchReport::PrintResult(const InputFile& file, const FileOutcome& outcome) {
    const RewriteResult& result = outcome.Rewrite;
    const OutcomeCategory category = CategoryOf(result.Outcome);
    const bool failed = category == OutcomeCategory::Failed;
    if (settings_.Quiet && !failed) return;
    std::ostringstream line;
    line << file.Path << ": ";
    if (failed) {
        line << (outcome.CopiedTo.empty() ? "not optimized: "
                                          : "already as small as Tavlo can make it, not copied: ")
             << RewriteMessage(result, file.Path, Wording::Report);
    } else if (category == OutcomeCategory::AlreadySmallest) {
        line << result.OriginalSize << " bytes, already as small as Tavlo can make it, ";
        if (!outcome.CopiedTo.empty()) {
            line << (settings_.DryRun ? "would be copied to " : "copied to ") << outcome.CopiedTo
                 << ", ";
        }
        line << Seconds(outcome.Seconds);
    } else {
        const bool elsewhere = result.TargetPath != file.Path;
        line << result.OriginalSize << " -> " << (elsewhere ? result.TargetPath + " " : "")
             << result.NewSize << " bytes (" << Change(result.OriginalSize, result.NewSize) << "), "
             << (settings_.DryRun ? "would be written, " : "") << Seconds(outcome.Seconds);
    }
    // The names in it are shown escaped; the JSON report keeps them whole.
    (failed ? err_ : out_) << TerminalText(line.str()) << "\n" << std::flush;
}

void BatchReport::Finish(double seconds) {
    ClearProgress();
    if (settings_.Quiet) return;
    if (settings_.Check) return PrintCheckSummary(seconds);
    const size_t files = Counted().Files();
    out_ << Plural(files, "file") << ": " << optimized_ << " optimized, " << alreadySmallest_
         << " already smallest, " << failed_ << " failed" << SkippedClause() << "; "
         << Sizes(sizeBefore_, sizeAfter_) << " in " << Seconds(seconds) << "\n"
         << std::flush;
}

void BatchReport::PrintCheckSummary(double seconds) {
    const size_t files = Counted().Files();
    out_ << Plural(files, "file") << " checked: " << optimized_ << " could be made smaller by "
         << sizeBefore_ - sizeAfter_ << " bytes (" << Change(sizeBefore_, sizeAfter_) << "), "
         << alreadySmallest_ << " already smallest, " << failed_ << " failed" << SkippedClause()
         << "; " << Seconds(seconds) << "\n"
         << std::flush;
}

// Said only when there are such files, so that a run without records reads
// as it always has.
std::string BatchReport::SkippedClause() const {
    if (skipped_ == 0) return "";
    return ", " + std::to_string(skipped_) + " skipped, already optimised";
}

void BatchReport::DrawProgress() {
    const size_t done = Counted().Files();
    const size_t total = settings_.FileCount;
    const size_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
    err_ << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, '-') << "] "
         << done << "/" << total << std::flush;
    progressShown_ = true;
}

void BatchReport::ClearProgress() {
    if (!progressShown_) return;
    err_ << "\r\033[K" << std::flush;
    progressShown_ = false;
}

}  // namespace tavlo
