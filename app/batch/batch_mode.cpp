#include "app/batch/batch_mode.h"

#include <chrono>
#include <optional>
#include <ostream>

#include "app/batch/batch_report.h"
#include "app/batch/batch_run.h"
#include "app/batch/done_files.h"
#include "app/batch/file_list.h"
#include "app/batch/input_files.h"
#include "app/batch/json_report.h"
#include "app/batch/result_places.h"
#include "app/rewrite/terminal_text.h"
#include "platform/path.h"

namespace tavlo {

namespace {

constexpr int kListUnreadableStatus = 2;

// The paths of the command line, then those of the list it names.
std::optional<std::vector<std::string>> PathsOf(const BatchOptions& options, std::istream& in,
                                                std::ostream& err) {
    std::vector<std::string> paths = options.Paths;
    if (options.FilesFrom.empty()) return paths;
    std::string error;
    const auto listed =
        FileListFrom(options.FilesFrom, options.NulSeparated ? '\0' : '\n', in, error);
    if (!listed) {
        err << TerminalText("tavlo: cannot read the list of files " + options.FilesFrom + ": " +
                            error)
            << "\n";
        return std::nullopt;
    }
    paths.insert(paths.end(), listed->begin(), listed->end());
    return paths;
}

// Both reports, the people's and (when asked for) the programs'.
struct Reports {
    BatchReport People;
    std::optional<JsonReport> Programs;

    void Add(const InputFile& file, const FileOutcome& outcome) {
        People.Add(file, outcome);
        if (Programs) Programs->Add(file, outcome);
    }
    void AddSkipped(const InputFile& file, uint64_t size) {
        People.AddSkipped(file, size);
        if (Programs) Programs->AddSkipped(file, size);
    }
    void Finish(double seconds) {
        People.Finish(seconds);
        if (Programs) Programs->Finish(People.Counted(), seconds);
    }
};

}  // namespace

int RunBatchMode(const BatchOptions& options, std::istream& in, std::ostream& out,
                 std::ostream& err, bool errIsTerminal) {
    const auto start = std::chrono::steady_clock::now();
    const auto paths = PathsOf(options, in, err);
    if (!paths) return kListUnreadableStatus;
    std::vector<PathNote> notes;
    std::vector<InputFile> files = CollectInputFiles(*paths, options.Recursive, &notes);
    FileSettings settings = options.File;
    settings.DryRun = settings.DryRun || options.Check;
    MarkTakenResultPlaces(files, settings);
    Reports reports{
        BatchReport(options.Json ? err : out, err,
                    {files.size(), options.Quiet, errIsTerminal, settings.DryRun, options.Check}),
        std::nullopt};
    if (options.Json) reports.Programs.emplace(out, settings.DryRun);
    for (const PathNote& note : notes) reports.People.AddNote(note);
    DoneFiles done(settings, options.Force);
    std::vector<InputFile> toDo;
    for (const InputFile& file : files) {
        if (const auto size = done.AlreadyDone(file)) {
            reports.AddSkipped(file, *size);
        } else {
            toDo.push_back(file);
        }
    }
    RunBatch(toDo, settings, options.Jobs, [&](const InputFile& file, const FileOutcome& outcome) {
        done.Record(file, outcome);
        // A check asks whether work is left: a GIF or BMP file whose PNG
        // file an earlier run made has none.
        if (options.Check && PngMadeEarlier(file, outcome.Rewrite)) {
            reports.AddSkipped(file, FileSize(file.Path).value_or(0));
        } else {
            reports.Add(file, outcome);
        }
    });
    reports.Finish(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return reports.People.ExitStatus();
}

}  // namespace tavlo
