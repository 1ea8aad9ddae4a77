#include <unistd.h>

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/automatic/automatic_mode.h"
#include "app/batch/batch_mode.h"
#include "app/command_line.h"
#include "app/window/qt_dialogs.h"
#include "app/window/run_window.h"

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The automatic mode must run on machines without any display and must never
// wait for anybody there; a message box is shown only where a user can see it.
bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && (std::string(platform) == "offscreen" || std::string(platform) == "minimal")) {
        return false;
    }
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

// The platforms Qt tries in turn: the one the user chose, or the displays
// that are named, and then offscreen. A named display may be gone (a stale
// DISPLAY); Qt aborts when no platform of the list opens.
std::string PlatformsToTry() {
    std::string platforms;
    if (IsSet("QT_QPA_PLATFORM")) {
        platforms = std::string(std::getenv("QT_QPA_PLATFORM")) + ";";
    } else {
        if (IsSet("WAYLAND_DISPLAY")) platforms += "wayland;";
        if (IsSet("DISPLAY")) platforms += "xcb;";
    }
    return platforms + "offscreen";
}

void ShowMessageBoxes(int argc, char* argv[], const std::vector<std::string>& messages) {
    ::setenv("QT_QPA_PLATFORM", PlatformsToTry().c_str(), 1);
    QApplication application(argc, argv);
    // Nobody would see a box there, and nobody could close it.
    if (QGuiApplication::platformName() == "offscreen") return;
    tavlo::QtDialogs dialogs;
    for (const std::string& message : messages) {
        dialogs.ShowMessage(nullptr, "Tavlo", QString::fromStdString(message),
                            tavlo::MessageIcon::Warning);
    }
}

int RunAutoMode(int argc, char* argv[], const std::string& path) {
    std::vector<std::string> messages;
    const tavlo::RewriteOutcome result =
        tavlo::RunAutomaticMode(path, [&](const std::string& message) {
            std::fprintf(stderr, "Tavlo: %s\n", message.c_str());
            messages.push_back(message);
        });
    if (!messages.empty() && HasDisplay()) ShowMessageBoxes(argc, argv, messages);
    return tavlo::ExitStatusOf(result);
}

}  // namespace

int main(int argc, char* argv[]) {
    // A file that may not grow any further then fails to write like a full
    // disk, with a message, instead of ending the program without one.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] == "--optimize") {
        const std::vector<std::string> batchArguments(arguments.begin() + 1, arguments.end());
        return tavlo::RunBatchMode(batchArguments, std::cout, std::cerr, ::isatty(STDERR_FILENO));
    }
    if (const std::optional<std::string> answer = tavlo::HelpOrVersionText(arguments)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    const tavlo::CommandLine commandLine = tavlo::ParseCommandLine(arguments);
    if (commandLine.AutoMode) return RunAutoMode(argc, argv, commandLine.ImagePath);
    return tavlo::RunWindow(argc, argv);
}
