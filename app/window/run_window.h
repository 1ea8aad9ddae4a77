#pragma once

class QApplication;

namespace tavlo {

// The interactive program: builds the main window, opens the image named as
// the application's first argument, and serves the window until it is
// closed. Returns the process exit status.
int RunWindow(QApplication& application);

}  // namespace tavlo
