#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/optimize/auto_optimize.h"
#include "app/optimize/command_line.h"
#include "png/png_image.h"

namespace {

void WarnOnStandardError(const std::string& message) {
    std::fprintf(stderr, "Tavlo: %s\n", message.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<std::string> answer = tavlo::HelpOrVersionText(arguments)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    const tavlo::CommandLine commandLine = tavlo::ParseCommandLine(arguments);
    if (commandLine.AutoMode) {
        tavlo::PngImage image;
        return tavlo::AutoOptimize(image, commandLine.ImagePath, WarnOnStandardError) ? 0 : 1;
    }
    std::fputs("Usage: tavlo image.png /o  (the window comes later)\n", stderr);
    return 2;
}
