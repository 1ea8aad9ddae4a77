#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/automatic/automatic_mode.h"
#include "app/batch/batch_mode.h"
#include "app/cli/command_line.h"
#include "app/cli/display.h"
#include "app/cli/window_library.h"

namespace {

// What Qt is given as the program's command line: the program and the image,
// so that it finds no options of its own among the user's words.
class QtArguments {
  public:
    QtArguments(const char* program, const std::string& image) : words_{program} {
        if (!image.empty()) words_.push_back(image);
        for (std::string& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    int Count() const { return int(words_.size()); }
    char** Values() { return pointers_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

const tavlo::WindowEntry* WindowLibrary() {
    std::string error;
    const tavlo::WindowEntry* entry = tavlo::LoadWindowLibrary(error);
    if (!entry) std::fprintf(stderr, "Tavlo: the window cannot be loaded: %s\n", error.c_str());
    return entry;
}

int NoDisplay() {
    std::fprintf(stderr, "%s\n", tavlo::NoDisplayText);
    return 1;
}

// The main window with the image, or the many-files window when paths are given.
int RunWindowMode(const char* program, const std::string& image,
                  const std::vector<std::string>& manyPaths) {
    const bool userChose = tavlo::UserChosePlatform();
    if (!userChose && !tavlo::DisplayNamed()) return NoDisplay();
    const tavlo::WindowEntry* window = WindowLibrary();
    if (!window) return 1;
    QtArguments arguments(program, image);
    const std::string platforms = tavlo::PlatformsToTry();
    const char* chosen = userChose ? nullptr : platforms.c_str();
    const std::optional<int> status =
        manyPaths.empty()
            ? window->RunWindow(arguments.Count(), arguments.Values(), chosen)
            : window->RunManyFilesWindow(arguments.Count(), arguments.Values(), chosen, manyPaths);
    return status ? *status : NoDisplay();
}

void ShowMessageBoxes(const char* program, const std::vector<std::string>& messages) {
    const tavlo::WindowEntry* window = WindowLibrary();
    if (!window) return;
    QtArguments arguments(program, "");
    window->ShowMessageBoxes(arguments.Count(), arguments.Values(), tavlo::PlatformsToTry().c_str(),
                             messages);
}

int RunAutoMode(const char* program, const std::string& path) {
    std::vector<std::string> messages;
    const tavlo::RewriteOutcome result =
        tavlo::RunAutomaticMode(path, [&](const tavlo::AutomaticMessage& message) {
            std::fprintf(stderr, "%s\n", message.ErrorLine.c_str());
            messages.push_back(message.Text);
        });
    if (!messages.empty() && tavlo::HasDisplay()) ShowMessageBoxes(program, messages);
    return tavlo::ExitStatusOf(result);
}

}  // namespace

int main(int argc, char* argv[]) {
    // A file that may not grow any further then fails to write like a full
    // disk, with a message, instead of ending the program without one.
    std::signal(SIGXFSZ, SIG_IGN);
    const tavlo::ParsedCommandLine parsed =
        tavlo::ParseCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
    if (!parsed.Command) return parsed.ExitStatus;
    const tavlo::CommandLine& command = *parsed.Command;
    if (!command.IgnoredPaths.empty()) std::cerr << tavlo::IgnoredPathsNote(command) << "\n";
    switch (command.Mode) {
        case tavlo::RunMode::Batch:
            return tavlo::RunBatchMode(command.Batch, std::cin, std::cout, std::cerr,
                                       ::isatty(STDERR_FILENO));
        case tavlo::RunMode::Automatic: return RunAutoMode(argv[0], command.ImagePath);
        case tavlo::RunMode::ManyFiles:
        case tavlo::RunMode::Window: break;
    }
    return RunWindowMode(argv[0], command.ImagePath, command.ManyPaths);
}
