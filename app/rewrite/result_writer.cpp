#include "app/rewrite/result_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/rewrite/encoded_file.h"
#include "platform/file_replace.h"

namespace tavlo {

namespace {

namespace fs = std::filesystem;

bool SameTimesAs(const std::string& source, const std::string& target) {
    struct stat original {};
    if (::stat(source.c_str(), &original) != 0) return false;
    const timespec times[2] = {original.st_atim, original.st_mtim};
    return ::utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
}

}  // namespace

RewriteResult WriteResult(const WriteRequest& request, const EncodedFile& file) {
    std::error_code error;
    const fs::path folder = fs::path(request.Target).parent_path();
    if (!folder.empty()) fs::create_directories(folder, error);
    if (error) {
        RewriteResult result = ResultOf(RewriteOutcome::FolderNotMade);
        result.Detail = folder.string() + " (" + error.message() + ")";
        return result;
    }
    const bool inPlace = request.Original.has_value();
    ReplaceOptions options;
    options.Original = request.Original;
    options.KeepTimes = inPlace && !request.UpdateTime;
    if (request.MustBeNew) options.Rename = RenameWithoutReplacing;
    const ReplaceOutcome replaced = TryReplaceFile(
        request.Target, [&](Stream& out) { file.WriteTo(out); }, options);
    if (replaced != ReplaceOutcome::Replaced && request.MustBeNew &&
        fs::exists(request.Target, error)) {
        return ResultOf(RewriteOutcome::TargetExists);
    }
    if (replaced != ReplaceOutcome::Replaced) {
        RewriteResult result = ResultOf(RewriteOutcome::NotReplaced);
        result.Replace = replaced;
        return result;
    }
    // A new file has no times of its own to keep; it takes the original's.
    if (!inPlace && !request.UpdateTime && !SameTimesAs(request.Source, request.Target)) {
        return ResultOf(RewriteOutcome::TimesNotKept);
    }
    return ResultOf(RewriteOutcome::Rewritten);
}

}  // namespace tavlo
