#pragma once

namespace tavlo {

// The interactive program: builds the main window, opens the image named as
// the first argument, and serves the window until it is closed. Returns the
// process exit status.
int RunWindow(int argc, char* argv[]);

}  // namespace tavlo
