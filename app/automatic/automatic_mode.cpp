#include "app/automatic/automatic_mode.h"

#include "app/rewrite/rewrite_file.h"

namespace tavlo {

RewriteOutcome RunAutomaticMode(const std::string& path, const WarningSink& warn) {
    RewriteJob job;
    job.Path = path;
    job.Target = path;
    job.Plan = AutomaticModePlan();
    job.PngNamesOnly = true;
    const RewriteResult result = RewriteFile(job);
    const std::string message = RewriteMessage(result, path, Wording::AutomaticMode);
    if (!message.empty()) warn(message);
    return result.Outcome;
}

}  // namespace tavlo
