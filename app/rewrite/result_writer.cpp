#include "app/rewrite/result_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/rewrite/encoded_file.h"
#include "app/rewrite/source_file.h"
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

RewriteResult Write(const WriteRequest& request, const std::function<void(Stream&)>& content) {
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
    const ReplaceOutcome replaced = TryReplaceFile(request.Target, content, options);
    const int reason = errno;
    if (replaced != ReplaceOutcome::Replaced && request.MustBeNew &&
        fs::exists(fs::symlink_status(request.Target, error))) {
        return ResultOf(RewriteOutcome::TargetExists);
    }
    if (replaced != ReplaceOutcome::Replaced) {
        RewriteResult result = ResultOf(RewriteOutcome::NotReplaced);
        result.Replace = replaced;
        if (replaced == ReplaceOutcome::WriteFailed && reason != 0)
            result.Detail = std::strerror(reason);
        return result;
    }
    // A new file has no times of its own to keep; it takes the original's.
    if (!inPlace && !request.UpdateTime && !SameTimesAs(request.Source, request.Target)) {
        return ResultOf(RewriteOutcome::TimesNotKept);
    }
    return ResultOf(RewriteOutcome::Rewritten);
}

}  // namespace

RewriteResult WriteResult(const WriteRequest& request, const EncodedFile& file) {
    return Write(request, [&](Stream& out) { file.WriteTo(out); });
}

RewriteResult CopyAsItIs(const std::string& source, const std::string& target, bool updateTime) {
    std::string failure;
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(source, failure);
    if (!bytes) {
        RewriteResult result = ResultOf(RewriteOutcome::Unreadable);
        result.Detail = failure;
        return result;
    }
    RewriteResult result = Write({source, target, std::nullopt, true, updateTime},
                                 [&](Stream& out) { out.Write(bytes->data(), bytes->size()); });
    result.OriginalSize = result.NewSize = bytes->size();
    return result;
}

}  // namespace tavlo
