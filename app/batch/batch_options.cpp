#include "app/batch/batch_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <thread>

namespace tavlo {

namespace {

unsigned HardwareThreads() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// What lets the mode stand in a pipeline or a check: a list of files from
// another program, answers a program reads, work that earlier runs did.
void AddPipelineOptions(CLI::App& app, BatchOptions& options, CLI::Option* paths) {
    app.add_flag("--check", options.Check,
                 "do all the work and write nothing; status 1 when any file could be made "
                 "smaller");
    app.add_flag("--json", options.Json,
                 "one JSON object per file and a summary on standard output, the report on "
                 "standard error");
    CLI::Option* list = app.add_option("--files-from", options.FilesFrom,
                                       "take the paths listed in FILE, one a line (- for "
                                       "standard input)")
                            ->type_name("FILE")
                            // The paths may all come from the list, which may be empty.
                            ->each([paths](const std::string&) { paths->required(false); });
    app.add_flag("-0,--null", options.NulSeparated, "the list's names end with a NUL character")
        ->needs(list);
    app.add_flag("--force", options.Force, "work on files that an earlier run left as small");
}

void AddOptions(CLI::App& app, BatchOptions& options) {
    ShrinkOptions& shrink = options.File.Shrink;
    app.add_option("-e,--effort", shrink.Effort, "1 is quick, 2 the balance, 3 tries everything")
        ->check(CLI::Range(1, 3))
        ->capture_default_str();
    app.add_flag("-z,--zopfli", shrink.Zopfli, "write the winner with Zopfli: slower, smaller");
    // Taken as a word, so that the help shows the words and the policies'
    // numbers are no words of the command line.
    app.add_option_function<std::string>(
           "--strip",
           [&shrink](const std::string& word) { shrink.Strip = *MetadataPolicyNamed(word); },
           "safe keeps the chunks that change how the picture looks, all strips them too, none "
           "keeps every chunk")
        ->check(CLI::IsMember({NameOf(MetadataPolicy::Safe), NameOf(MetadataPolicy::All),
                               NameOf(MetadataPolicy::None)}))
        ->default_str(NameOf(MetadataPolicy::Safe));
    app.add_flag("--keep-interlace", shrink.KeepInterlace,
                 "an interlaced picture stays interlaced");
    app.add_flag("--alpha", shrink.FreeClearColour,
                 "fully transparent pixels may change colour to compress better");
    app.add_flag("-r,--recursive", options.Recursive, "take the pictures of subfolders too");
    app.add_option("-j,--jobs", options.Jobs, "files worked on at once")
        ->check(CLI::Range(1u, 1024u))
        ->capture_default_str();
    app.add_option("-o,--out", options.File.OutFolder,
                   "write the results into this folder instead of in place");
    app.add_flag("-n,--dry-run", options.File.DryRun, "do all the work and report, write nothing");
    app.add_flag("-q,--quiet", options.Quiet, "report only the files that failed");
    app.add_flag("--update-time", options.File.UpdateTime,
                 "a written file gets the current time instead of the original's");
    CLI::Option* paths =
        app.add_option("PATH", options.Paths, "PNG, GIF or BMP files, or folders of them")
            ->required();
    AddPipelineOptions(app, options, paths);
}

}  // namespace

std::shared_ptr<CLI::App> NewBatchCommand(BatchOptions& options) {
    options = BatchOptions();
    options.Jobs = HardwareThreads();
    // Made whole here: CLI11 checks the names of the commands it makes itself
    // and would refuse one that looks like an option.
    auto command = std::make_shared<CLI::App>(
        "Makes PNG files as small as Tavlo can, without changing their pictures; GIF and "
        "BMP files get a PNG file beside them.",
        "--optimize");
    AddOptions(*command, options);
    return command;
}

}  // namespace tavlo
