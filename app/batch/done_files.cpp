#include "app/batch/done_files.h"

#include <chrono>

#include "app/batch/done_record.h"
#include "app/open/image_file.h"
#include "app/version.h"
#include "platform/extended_attributes.h"

namespace tavlo {

const char* const kDoneRecordAttribute = "user.tavlo";

namespace {

// Longer than any record this program writes.
constexpr size_t kLongestRecord = 512;

// A write held up past its time on a busy machine is tried again, with a
// new span; one that never lands in its span only costs the next run the work.
constexpr int kRecordAttempts = 3;

timespec SoonAfterNow() {
    const auto soon = std::chrono::system_clock::now() + kRecordWriteTime;
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(soon.time_since_epoch()).count();
    timespec time{};
    time.tv_sec = time_t(nanoseconds / 1'000'000'000);
    time.tv_nsec = long(nanoseconds % 1'000'000'000);
    return time;
}

bool IsPngByName(const InputFile& file) {
    return ImageFileKindOf(file.Path) == ImageFileKind::Png;
}

}  // namespace

DoneFiles::DoneFiles(const FileSettings& settings, bool force)
    : settings_(settings), force_(force) {}

std::optional<uint64_t> DoneFiles::AlreadyDone(const InputFile& file) {
    if (!IsPngByName(file)) return std::nullopt;
    const std::optional<FileIdentity> now = IdentityOf(file.Path);
    if (!now) return std::nullopt;
    before_[file.Path] = *now;
    // A record says the file itself is smallest; an output folder must still
    // receive its copy.
    if (force_ || !settings_.OutFolder.empty()) return std::nullopt;
    const auto text = ReadExtendedAttribute(file.Path, kDoneRecordAttribute, kLongestRecord);
    const auto record = text ? ParseDoneRecord(*text) : std::nullopt;
    if (!record || !RecordCovers(*record, *now, settings_.Shrink, VersionText)) return std::nullopt;
    return uint64_t(now->Size);
}

void DoneFiles::Record(const InputFile& file, const FileOutcome& outcome) {
    const RewriteResult& result = outcome.Rewrite;
    const bool smallest =
        result.Outcome == RewriteOutcome::AlreadySmallest ||
        (result.Outcome == RewriteOutcome::Rewritten && settings_.OutFolder.empty());
    const auto before = before_.find(file.Path);
    if (settings_.DryRun || !smallest || before == before_.end()) return;
    const std::optional<FileIdentity> now = IdentityOf(file.Path);
    if (now && StillTheResult(before->second, *now, result)) WriteRecord(file.Path, *now);
}

void DoneFiles::WriteRecord(const std::string& path, const FileIdentity& file) const {
    DoneRecord record;
    record.Version = VersionText;
    record.Settings = settings_.Shrink;
    record.Size = file.Size;
    record.ModificationTime = file.ModificationTime;
    record.ChangeFrom = file.ChangeTime;
    for (int attempt = 0; attempt < kRecordAttempts; ++attempt) {
        record.ChangeUntil = SoonAfterNow();
        if (!WriteExtendedAttribute(path, kDoneRecordAttribute, FormatDoneRecord(record))) return;
        const std::optional<FileIdentity> written = IdentityOf(path);
        if (!written || RecordCovers(record, *written, settings_.Shrink, VersionText)) return;
    }
}

// A file changed by someone else between the run's look at it and its
// record must not be recorded as done: one found smallest is exactly as it
// was, and a rewritten one has the new size and, unless the run gives it the
// current time, the original's modification time.
bool DoneFiles::StillTheResult(const FileIdentity& before, const FileIdentity& now,
                               const RewriteResult& result) const {
    if (result.Outcome == RewriteOutcome::AlreadySmallest) return now == before;
    const bool timeKept = now.ModificationTime.tv_sec == before.ModificationTime.tv_sec &&
                          now.ModificationTime.tv_nsec == before.ModificationTime.tv_nsec;
    return now.Device == before.Device && uint64_t(now.Size) == result.NewSize &&
           (timeKept || settings_.UpdateTime);
}

}  // namespace tavlo
