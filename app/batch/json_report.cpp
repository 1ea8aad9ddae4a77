#include "app/batch/json_report.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace tavlo {

namespace {

using Json = nlohmann::ordered_json;

void WriteLine(std::ostream& out, const Json& object) {
    out << object.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n" << std::flush;
}

Json FileObject(const InputFile& file, const char* outcome) {
    return {{"type", "file"}, {"path", file.Path}, {"outcome", outcome}};
}

}  // namespace

JsonReport::JsonReport(std::ostream& out, bool dryRun) : out_(out), dryRun_(dryRun) {}

void JsonReport::Add(const InputFile& file, const FileOutcome& outcome) {
    const RewriteResult& result = outcome.Rewrite;
    const OutcomeCategory category = CategoryOf(result.Outcome);
    Json object;
    switch (category) {
        case OutcomeCategory::Failed:
            object = FileObject(file, "failed");
            object["bytes_before"] = nullptr;
            object["bytes_after"] = nullptr;
            object["reason"] = RewriteMessage(result, file.Path, Wording::Report);
            break;
        case OutcomeCategory::Rewritten:
            object = FileObject(file, "optimized");
            object["bytes_before"] = result.OriginalSize;
            object["bytes_after"] = result.NewSize;
            object["reason"] = nullptr;
            break;
        case OutcomeCategory::AlreadySmallest:
            object = FileObject(file, "already_smallest");
            object["bytes_before"] = result.OriginalSize;
            object["bytes_after"] = result.OriginalSize;
            object["reason"] = "already as small as Tavlo can make it";
            break;
    }
    object["seconds"] = outcome.Seconds;
    const bool rewritten = category == OutcomeCategory::Rewritten;
    object["output"] = rewritten ? Json(result.TargetPath) : Json(nullptr);
    object["written"] = rewritten && !dryRun_;
    WriteLine(out_, object);
}

void JsonReport::AddSkipped(const InputFile& file, uint64_t size) {
    Json object = FileObject(file, "skipped");
    object["bytes_before"] = size;
    object["bytes_after"] = size;
    object["reason"] = "already optimised by an earlier run with these or stronger settings";
    object["seconds"] = 0.0;
    object["output"] = nullptr;
    object["written"] = false;
    WriteLine(out_, object);
}

void JsonReport::Finish(const BatchReport::Totals& totals, double seconds) {
    WriteLine(out_, {{"type", "summary"},
                     {"files",
                      totals.Optimized + totals.AlreadySmallest + totals.Skipped + totals.Failed},
                     {"optimized", totals.Optimized},
                     {"already_smallest", totals.AlreadySmallest},
                     {"skipped", totals.Skipped},
                     {"failed", totals.Failed},
                     {"bytes_before", totals.SizeBefore},
                     {"bytes_after", totals.SizeAfter},
                     {"seconds", seconds},
                     {"dry_run", dryRun_}});
}

}  // namespace tavlo
