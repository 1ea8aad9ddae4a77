#include "app/automatic/automatic_mode.h"

#include "app/rewrite/rewrite_file.h"
#include "app/rewrite/terminal_text.h"

namespace tavlo {

namespace {

AutomaticMessage MessageOf(const RewriteResult& result, const std::string& path) {
    AutomaticMessage message;
    message.Text = RewriteMessage(result, path, Wording::AutomaticMode);
    // Words that stay the same without the file's name do not hold it.
    RewriteResult unnamed = result;
    unnamed.TargetPath.clear();
    const bool namesFile = message.Text != RewriteMessage(unnamed, "", Wording::AutomaticMode);
    message.ErrorLine = TerminalText("Tavlo: " + (namesFile ? "" : path + ": ") + message.Text);
    return message;
}

}  // namespace

RewriteOutcome RunAutomaticMode(const std::string& path, const WarningSink& warn) {
    RewriteJob job;
    job.Path = path;
    job.Target = path;
    job.Plan = AutomaticModePlan();
    job.PngNamesOnly = true;
    const RewriteResult result = RewriteFile(job);
    const AutomaticMessage message = MessageOf(result, path);
    if (!message.Text.empty()) warn(message);
    return result.Outcome;
}

}  // namespace tavlo
