#include "app/batch/optimize_file.h"

#include <chrono>
#include <filesystem>

#include "app/open/image_file.h"
#include "app/rewrite/rewrite_file.h"
#include "platform/path.h"

namespace tavlo {

namespace {

namespace fs = std::filesystem;

// Where a file's result goes: beside it (or over it), or below the output
// folder at the place the file had below the folder it was found in.
std::string TargetPath(const InputFile& file, const FileSettings& settings,
                       const std::string& extension) {
    const std::string& base = settings.OutFolder.empty() ? file.Path : file.RelativePath;
    const std::string name = extension.empty() ? base : ReplaceExtension(base, extension);
    if (settings.OutFolder.empty()) return name;
    return (fs::path(settings.OutFolder) / name).string();
}

}  // namespace

FileOutcome OptimizeFile(const InputFile& file, const FileSettings& settings) {
    const auto start = std::chrono::steady_clock::now();
    const bool png = ImageFileKindOf(file.Path) == ImageFileKind::Png;
    RewriteJob job;
    job.Path = file.Path;
    job.Target = TargetPath(file, settings, png ? "" : ".png");
    job.Plan = SmallestFilesPlan(settings.Shrink);
    job.DryRun = settings.DryRun;
    job.UpdateTime = settings.UpdateTime;
    FileOutcome outcome{RewriteFile(job)};
    outcome.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

}  // namespace tavlo
