#include "app/cli/display.h"

#include <cstdlib>

namespace tavlo {

const char* const NoDisplayText =
    "Tavlo's window needs a display (DISPLAY or WAYLAND_DISPLAY is not set or cannot be "
    "opened); for the command line see tavlo --help.";

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

bool DisplayNamed() {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool UserChosePlatform() {
    return IsSet("QT_QPA_PLATFORM");
}

// The automatic mode must run on machines without any display and must never
// wait for anybody there; a message box is shown only where a user can see it.
bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && (std::string(platform) == "offscreen" || std::string(platform) == "minimal")) {
        return false;
    }
    return DisplayNamed();
}

std::string PlatformsToTry() {
    std::string platforms;
    if (UserChosePlatform()) {
        platforms = std::string(std::getenv("QT_QPA_PLATFORM")) + ";";
    } else {
        if (IsSet("WAYLAND_DISPLAY")) platforms += "wayland;";
        if (IsSet("DISPLAY")) platforms += "xcb;";
    }
    return platforms + "offscreen";
}

}  // namespace tavlo
