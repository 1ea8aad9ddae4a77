#pragma once

#include <QStringList>

class QApplication;

namespace tavlo {

// The interactive program: builds the main window, opens the image named as
// the application's first argument, and serves the window until it is
// closed. Returns the process exit status.
int RunWindow(QApplication& application);

// The many-files window by itself, listing the files the paths name, served
// until it is closed. Returns the process exit status.
int RunManyFilesWindow(QApplication& application, const QStringList& paths);

}  // namespace tavlo
