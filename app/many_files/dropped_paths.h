#pragma once

#include <QStringList>
#include <vector>

#include "app/batch/input_files.h"

class QDropEvent;
class QMimeData;

namespace tavlo {

// The local files and folders a drag carries, in its order; empty when it
// carries none (text, or addresses of other machines).
QStringList DroppedPaths(const QMimeData& data);

// Takes a drag or drop of files as a copy, or else as a link, and never as a
// move: a file manager told that its files moved deletes them. Refuses a drag
// that offers neither; returns whether the event was taken.
bool AcceptAsCopy(QDropEvent& event);

// Whether the paths are one file, which the main window opens itself, rather
// than many files or a folder for the many-files window.
bool IsOneFile(const QStringList& paths);

// The files the paths name, as the smallest-files mode lists them; a folder
// stands for its pictures and those of all its subfolders.
std::vector<InputFile> FilesNamed(const QStringList& paths);

}  // namespace tavlo
