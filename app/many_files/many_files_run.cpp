/*
 * Keeps the list of files for the many-files window, hands waiting files to a thread pool and
 * folds each finished file back into its row, the per-state counts and the totals, all on the
 * object's own thread. Add, Remove and Requeue change the rows; Start fixes the choices and the
 * records of earlier work, then StartMore fills free worker slots by walking next_ forward. Each
 * worker posts Complete back through a queued call; Complete records the outcome, starts more and
 * lets FinishIfIdle emit Finished once nothing is in work. Row states change through SetState,
 * which keeps counts_ and totals_ in step; Add counts its new waiting rows itself.
 */
#include "app/many_files/many_files_run.h"

#include <QThread>
#include <algorithm>
#include <filesystem>

#include "app/batch/batch_run.h"
#include "app/batch/result_places.h"
#include "app/open/image_file.h"
#include "platform/trash.h"

namespace tavlo {

namespace {

// Given to GIF and BMP rows that StartMore passes over while MakePngs is off.
const char* const kNoPngsReason =
    "GIF and BMP files are kept as they are (a choice of this window)";
// Given to rows that done_ reports as already done with these settings.
const char* const kDoneEarlierReason = "an earlier run made it as small as this one can";

// Keeps only the last part, so "/a/b/c.png" gives "c.png".
std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The original goes to the trash only when a smaller file replaced it: a
// copy is put there first, and taken out again when the file stayed.
FileOutcome OptimizeWithOriginalInTrash(const InputFile& file, const FileSettings& settings) {
    std::string failure;
    // When no copy can be made the file is never optimized, so it stays as it was and the row
    // reports Unexpected.
    const std::optional<TrashEntry> copy = CopyIntoTrash(file.Path, failure);
    if (!copy) {
        FileOutcome outcome;
        outcome.Rewrite = ResultOf(RewriteOutcome::Unexpected);
        outcome.Rewrite.Detail =
            "could not put a copy into the trash (" + failure + "); the file was not changed";
        return outcome;
    }
    // Every outcome but Rewritten takes the copy back out, already smallest and failures alike, so
    // only replaced originals stay in the trash.
    FileOutcome outcome = OptimizeFile(file, settings);
    if (outcome.Rewrite.Outcome != RewriteOutcome::Rewritten) TakeOutOfTrash(*copy);
    return outcome;
}

FileState StateOf(RewriteOutcome outcome) {
    switch (CategoryOf(outcome)) {
        case OutcomeCategory::Rewritten: return FileState::Done;
        case OutcomeCategory::AlreadySmallest: return FileState::AlreadySmallest;
        case OutcomeCategory::Failed: return FileState::Failed;
    }
    // Reached only by a category value outside the three cases.
    return FileState::Failed;
}

}  // namespace

const char* StateText(FileState state) {
    switch (state) {
        case FileState::Waiting: return "waiting";
        case FileState::Working: return "working";
        case FileState::Done: return "done";
        case FileState::AlreadySmallest: return "already smallest";
        case FileState::Skipped: return "skipped";
        case FileState::Failed: return "failed";
    }
    // Reached only by a state value outside the enum.
    return "";
}

bool IsConversion(const FileRow& row) {
    return ImageFileKindOf(row.File.Path) != ImageFileKind::Png;
}

std::optional<uint64_t> SizeAfter(const FileRow& row) {
    // A GIF or BMP file's PNG file made earlier has no size of this run's.
    if (row.State == FileState::Done)
        return row.Result.Outcome == RewriteOutcome::Rewritten ? std::optional(row.Result.NewSize)
                                                               : std::nullopt;
    // The file kept its size, so its original size is also its size after.
    if (row.State == FileState::AlreadySmallest) return row.Result.OriginalSize;
    return std::nullopt;
}

ManyFilesRun::ManyFilesRun(QObject* parent) : QObject(parent) {
    // At least one worker, whatever the machine reports.
    workers_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ManyFilesRun::~ManyFilesRun() {
    // What the workers post after this is dropped with the object.
    workers_.waitForDone();
}

// Keys by device and inode, so two paths to one file give one key, such as "inode 2049 77"; the
// "path " prefix keeps path keys from ever matching inode keys.
std::string ListedKey(const InputFile& file) {
    const std::optional<FileIdentity> identity = IdentityOf(file.Path);
    if (!identity) return "path " + file.Path;
    return "inode " + std::to_string(identity->Device) + " " + std::to_string(identity->Inode);
}

// Notes the file as listed, unless it is already, by this name or another.
bool ManyFilesRun::List(const InputFile& file) {
    const std::string key = ListedKey(file);
    // emplace inserts only when the key is new; otherwise at names the existing entry.
    const auto [at, added] = listed_.emplace(key, file.Path);
    if (added) return true;
    // A file rewritten in place has a new inode, and a new file may have
    // been given its old one: the listed file is then another.
    const std::string listedPath = at->second;
    // The listed path still has this key, so the new path really is the same file and gets no row.
    if (ListedKey(InputFile{listedPath, {}}) == key) return false;
    // The entry was stale: the key now belongs to the new path, and the old path is entered again
    // under the key it has now.
    at->second = file.Path;
    listed_.emplace(ListedKey(InputFile{listedPath, {}}), listedPath);
    return true;
}

void ManyFilesRun::Add(const std::vector<InputFile>& files) {
    // Rows are created directly in Waiting, not through SetState, so the waiting count is raised
    // in one step below.
    const size_t first = rows_.size();
    for (const InputFile& file : files) {
        if (List(file)) rows_.push_back(FileRow{nextId_++, file, FileState::Waiting, {}, {}});
    }
    if (rows_.size() == first) return;
    counts_[size_t(FileState::Waiting)] += rows_.size() - first;
    emit RowsAdded(first, rows_.size() - first);
    // New rows lie at or after next_, so StartMore reaches them in a run that is not cancelled.
    if (running_ && !cancelled_) StartMore();
}

void ManyFilesRun::Remove(std::vector<size_t> rows) {
    std::sort(rows.begin(), rows.end());
    // From the last, so that the indexes of those still to go stay.
    for (auto at = rows.rbegin(); at != rows.rend(); ++at) {
        const size_t index = *at;
        // Indexes past the end and rows in work are skipped; a worker's Complete finds its row by
        // id and needs it to stay.
        if (index >= rows_.size() || rows_[index].State == FileState::Working) continue;
        emit RowsAboutToBeRemoved(index, 1);
        const FileRow& row = rows_[index];
        // The row's share of the totals and counts is taken off before it goes.
        CountTotals(row, -1);
        --counts_[size_t(row.State)];
        const auto listed = listed_.find(ListedKey(row.File));
        // The entry is dropped only when it names this row's path, so an entry that List moved to
        // another file stays.
        if (listed != listed_.end() && listed->second == row.File.Path) listed_.erase(listed);
        rows_.erase(rows_.begin() + std::ptrdiff_t(index));
        // Keeps next_ on the same row, and keeps every row before it not waiting.
        if (index < next_) --next_;
        emit RowsRemoved();
    }
}

void ManyFilesRun::Requeue(const std::vector<size_t>& rows) {
    for (const size_t index : rows) {
        if (index >= rows_.size()) continue;
        const FileState state = rows_[index].State;
        // Waiting rows need nothing and rows in work keep their state; only finished rows go back.
        if (state == FileState::Waiting || state == FileState::Working) continue;
        FileRow& row = rows_[index];
        // Takes off the old contribution first, since SetState only adds the contribution of the
        // new state.
        CountTotals(row, -1);
        row.Result = {};
        row.Reason.clear();
        SetState(index, FileState::Waiting);
        // Moves next_ back so that no waiting row lies before it and StartMore reaches this one.
        next_ = std::min(next_, index);
    }
    if (running_ && !cancelled_) StartMore();
}

void ManyFilesRun::Start(const ManyFilesChoices& choices) {
    // A second Start during a run is ignored, choices included.
    if (Running()) return;
    choices_ = choices;
    // Replaces any earlier records with ones for these settings.
    done_.emplace(SettingsOf(choices), false);
    running_ = true;
    cancelled_ = false;
    next_ = 0;
    StartMore();
    // With nothing to start, the run finishes and emits Finished at once.
    FinishIfIdle();
}

void ManyFilesRun::Cancel() {
    // Only sets the flag: files in work go on, and the last Complete emits Finished.
    if (!running_) return;
    cancelled_ = true;
    FinishIfIdle();
}

void ManyFilesRun::StartMore() {
    // Stops when every worker slot is taken; next_ then rests on the first row not yet looked at,
    // and Complete carries on from there.
    for (; next_ < rows_.size() && working_ < workers_.maxThreadCount(); ++next_) {
        FileRow& row = rows_[next_];
        if (row.State != FileState::Waiting) continue;
        const bool png = ImageFileKindOf(row.File.Path) == ImageFileKind::Png;
        if (!png && !choices_.MakePngs) {
            row.Reason = kNoPngsReason;
            SetState(next_, FileState::Skipped);
            continue;
        }
        if (PassOverIfDone(next_)) continue;
        StartFile(next_);
    }
}

FileSettings ManyFilesRun::SettingsOf(const ManyFilesChoices& choices) const {
    FileSettings settings;
    settings.Shrink = choices.Shrink;
    settings.OutFolder = choices.OutFolder;
    return settings;
}

bool ManyFilesRun::PassOverIfDone(size_t index) {
    FileRow& row = rows_[index];
    // A recorded size means an earlier run already made this file as small as these settings can.
    const std::optional<uint64_t> size = done_->AlreadyDone(row.File);
    if (!size) return false;
    row.Result = ResultOf(RewriteOutcome::AlreadySmallest);
    row.Result.OriginalSize = *size;
    row.Reason = kDoneEarlierReason;
    SetState(index, FileState::AlreadySmallest);
    return true;
}

void ManyFilesRun::StartFile(size_t index) {
    // Counted before the worker starts, so the loop in StartMore sees the slot as taken.
    ++working_;
    SetState(index, FileState::Working);
    const FileRow& row = rows_[index];
    FileSettings settings = SettingsOf(choices_);
    // The cores the other workers leave help a file's own trials.
    settings.Shrink.Threads =
        ThreadsPerFile(unsigned(workers_.maxThreadCount()), CountIn(FileState::Waiting) + 1);
    // A GIF or BMP file stays beside its new PNG file, so it never takes the trash path.
    const bool trash = choices_.OriginalsToTrash && !IsConversion(row);
    // The worker gets its own copies of the id, file and settings and never reads rows_, which may
    // change meanwhile.
    workers_.start([this, id = row.Id, file = row.File, settings, trash] {
        const FileOutcome outcome =
            trash ? OptimizeWithOriginalInTrash(file, settings) : OptimizeFile(file, settings);
        // The queued call runs Complete on the object's thread, where rows_ and the counts are
        // changed.
        QMetaObject::invokeMethod(
            this, [this, id, outcome] { Complete(id, outcome); }, Qt::QueuedConnection);
    });
}

void ManyFilesRun::Complete(uint64_t id, const FileOutcome& outcome) {
    // A row in work never comes off the list.
    const auto at =
        std::find_if(rows_.begin(), rows_.end(), [id](const FileRow& row) { return row.Id == id; });
    const size_t index = size_t(at - rows_.begin());
    FileRow& row = *at;
    row.Result = outcome.Rewrite;
    // Kept so that later runs pass over this file.
    done_->Record(row.File, outcome);
    FileState state = StateOf(outcome.Rewrite.Outcome);
    // A target that was already there counts as done, whatever the outcome's own category.
    if (PngMadeEarlier(row.File, row.Result)) {
        state = FileState::Done;
        row.Reason = FileNameOf(row.Result.TargetPath) + " is there already";
    } else if (state == FileState::Failed) {
        row.Reason = RewriteMessage(outcome.Rewrite, row.File.Path, Wording::Report);
    } else if (state == FileState::Done && IsConversion(row)) {
        row.Reason = "made " + FileNameOf(row.Result.TargetPath);
    }
    // Freed before StartMore, so this slot can go to the next waiting file.
    --working_;
    SetState(index, state);
    // After a cancel no new file starts, and FinishIfIdle ends the run once the last one is in.
    if (!cancelled_) StartMore();
    FinishIfIdle();
}

void ManyFilesRun::SetState(size_t index, FileState state) {
    FileRow& row = rows_[index];
    // Moves the row's count from its old state to the new one.
    --counts_[size_t(row.State)];
    ++counts_[size_t(state)];
    row.State = state;
    // Adds only; every caller moves the row out of a state that contributes nothing, or takes its
    // share off first, as Requeue does.
    CountTotals(row, +1);
    emit RowChanged(index);
}

// Adds a finished row to the totals, or with sign -1 takes it off.
void ManyFilesRun::CountTotals(const FileRow& row, int sign) {
    const auto add = [sign](auto& total, uint64_t amount) {
        // The totals are unsigned, so taking off subtracts rather than adding a negative amount.
        total = sign > 0 ? total + amount : total - amount;
    };
    // A conversion adds to the PNG totals only, and only when a PNG file was written; it never
    // adds to Before and After.
    if (IsConversion(row)) {
        if (row.State == FileState::Done && row.Result.Outcome == RewriteOutcome::Rewritten) {
            add(totals_.PngFilesMade, 1);
            add(totals_.MadeBytes, row.Result.NewSize);
        }
    } else if (const std::optional<uint64_t> after = SizeAfter(row)) {
        add(totals_.Before, row.Result.OriginalSize);
        add(totals_.After, *after);
    }
}

void ManyFilesRun::FinishIfIdle() {
    if (!running_ || working_ > 0) return;
    // Without a cancel, the run ends only once StartMore has walked next_ past every row.
    if (!cancelled_ && next_ < rows_.size()) return;
    running_ = false;
    emit Finished();
}

}  // namespace tavlo
