#pragma once

#include <QObject>
#include <QThreadPool>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/done_files.h"
#include "app/batch/input_files.h"
#include "app/batch/optimize_file.h"
#include "app/many_files/many_files_choices.h"

namespace tavlo {

enum class FileState { Waiting, Working, Done, AlreadySmallest, Skipped, Failed };
constexpr size_t kFileStateCount = 6;

struct FileRow {
    // Stays the row's while rows before it come off the list.
    uint64_t Id = 0;
    InputFile File;
    FileState State = FileState::Waiting;
    // Set once the file is finished (done, already smallest or failed).
    RewriteResult Result;
    // Why a file failed or was passed over; empty otherwise.
    std::string Reason;
};

// The sizes of the PNG files that have a size after, added up; and apart
// from them the PNG files made from GIF and BMP files, which save nothing:
// the GIF or BMP file stays beside its PNG file.
struct Totals {
    uint64_t Before = 0;
    uint64_t After = 0;
    size_t PngFilesMade = 0;
    uint64_t MadeBytes = 0;
};

// The files of the many-files window and their rewrites: each file is the
// smallest-files mode's rewrite, one file per worker, as many workers as
// the machine has cores. Its signals come on the thread that made it.
class ManyFilesRun : public QObject {
    Q_OBJECT

  public:
    explicit ManyFilesRun(QObject* parent = nullptr);
    // Waits for the files in work: a rewrite cannot be stopped halfway.
    ~ManyFilesRun() override;

    // Appends the files as waiting, except those already listed (the same
    // file by another name too); while a run goes on, they join its queue.
    void Add(const std::vector<InputFile>& files);
    // Takes the rows off the list, all but those in work.
    void Remove(std::vector<size_t> rows);
    // Puts the finished rows back to waiting, for another run: a failed file
    // tried again, or every file with other choices.
    void Requeue(const std::vector<size_t>& rows);
    // Works through the waiting files with the choices.
    void Start(const ManyFilesChoices& choices);
    // Starts no more files. A rewrite writes its file whole or not at all and
    // cannot be stopped halfway, so the files in work are let finish: each
    // ends rewritten or as it was, never half written, and the waiting ones
    // stay untouched, to be started again.
    void Cancel();

    // From Start until the last file in work has ended.
    bool Running() const { return running_; }
    bool Cancelled() const { return cancelled_; }
    const std::vector<FileRow>& Rows() const { return rows_; }
    // Kept as the files change, so that a window of thousands of files need
    // not count them after each one.
    size_t CountIn(FileState state) const { return counts_[size_t(state)]; }
    const Totals& FinishedTotals() const { return totals_; }

  signals:
    void RowsAdded(size_t first, size_t count);
    void RowsAboutToBeRemoved(size_t first, size_t count);
    void RowsRemoved();
    void RowChanged(size_t index);
    void Finished();

  private:
    void StartMore();
    void StartFile(size_t index);
    void Complete(uint64_t id, const FileOutcome& outcome);
    void FinishIfIdle();
    void SetState(size_t index, FileState state);
    void CountTotals(const FileRow& row, int sign);
    bool List(const InputFile& file);
    bool PassOverIfDone(size_t index);
    FileSettings SettingsOf(const ManyFilesChoices& choices) const;

    QThreadPool workers_;
    // What earlier runs, of the window or the command line, left on the files.
    std::optional<DoneFiles> done_;
    std::vector<FileRow> rows_;
    // The path of each listed file by its device and inode, or by its path
    // where it cannot be looked at.
    std::map<std::string, std::string> listed_;
    std::array<size_t, kFileStateCount> counts_{};
    Totals totals_;
    ManyFilesChoices choices_;
    // No row before it is waiting.
    size_t next_ = 0;
    uint64_t nextId_ = 0;
    int working_ = 0;
    bool running_ = false;
    bool cancelled_ = false;
};

// What tells a listed file from the others, whatever it is called.
std::string ListedKey(const InputFile& file);

// The words for a file's state, as its column shows them.
const char* StateText(FileState state);

// The file's size once it is done or already as small as it gets; nothing
// before, and for a file that failed or was passed over.
std::optional<uint64_t> SizeAfter(const FileRow& row);

// Whether the row is a GIF or BMP file, whose result is a PNG file beside it.
bool IsConversion(const FileRow& row);

}  // namespace tavlo
