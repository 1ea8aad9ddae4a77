#include "app/batch/batch_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <thread>

namespace tavlo {

namespace {

unsigned HardwareThreads() {
    return std::max(1u, std::thread::hardware_concurrency());
}

MetadataPolicy PolicyNamed(const std::string& word) {
    if (word == "all") return MetadataPolicy::All;
    if (word == "none") return MetadataPolicy::None;
    return MetadataPolicy::Safe;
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
           "--strip", [&shrink](const std::string& word) { shrink.Strip = PolicyNamed(word); },
           "safe keeps the chunks that change how the picture looks, all strips them too, none "
           "keeps every chunk")
        ->check(CLI::IsMember({"safe", "all", "none"}))
        ->default_str("safe");
    app.add_flag("--keep-interlace", shrink.KeepInterlace,
                 "an interlaced picture stays interlaced");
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
    app.add_option("PATH", options.Paths, "PNG, GIF or BMP files, or folders of them")->required();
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
