#include <cstdio>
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
    const tavlo::CommandLine commandLine = tavlo::ParseCommandLine(arguments);
    if (commandLine.AutoMode) {
        tavlo::PngImage image;
        return tavlo::AutoOptimize(image, commandLine.ImagePath, WarnOnStandardError) ? 0 : 1;
    }
    std::fputs("Usage: tavlo image.png /o  (the window comes later)\n", stderr);
    return 2;
}
