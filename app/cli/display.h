#pragma once

#include <string>

namespace tavlo {

// Where Qt may show something, judged from the environment alone, before any
// Qt library is loaded.

// True when a box shown there would reach a user: a display is named and the
// user did not choose a platform without one.
bool HasDisplay();

// True when QT_QPA_PLATFORM names the platform the user wants.
bool UserChosePlatform();

// True when DISPLAY or WAYLAND_DISPLAY names a display, which may be gone.
bool DisplayNamed();

// The platforms Qt tries in turn: the one the user chose, or the displays
// that are named, and then offscreen. A named display may be gone (a stale
// DISPLAY); Qt aborts when no platform of the list opens, and offscreen
// always opens, so ending there means no display could be opened.
std::string PlatformsToTry();

// What the window says, instead of starting, where it would have no display.
extern const char* const NoDisplayText;

}  // namespace tavlo
