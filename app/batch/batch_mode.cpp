#include "app/batch/batch_mode.h"

#include <chrono>

#include "app/batch/batch_report.h"
#include "app/batch/batch_run.h"
#include "app/batch/input_files.h"
#include "app/batch/result_places.h"

namespace tavlo {

int RunBatchMode(const BatchOptions& options, std::ostream& out, std::ostream& err,
                 bool errIsTerminal) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<PathNote> notes;
    std::vector<InputFile> files = CollectInputFiles(options.Paths, options.Recursive, &notes);
    MarkTakenResultPlaces(files, options.File);
    BatchReport report(out, err, {files.size(), options.Quiet, errIsTerminal, options.File.DryRun});
    for (const PathNote& note : notes) report.AddNote(note);
    RunBatch(files, options.File, options.Jobs,
             [&](const InputFile& file, const FileOutcome& outcome) { report.Add(file, outcome); });
    report.Finish(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return report.ExitStatus();
}

}  // namespace tavlo
