// Files and folders dropped on the main window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include "app/many_files/dropped_paths.h"
#include "app/many_files/many_files_window.h"
#include "app/window/main_form.h"

namespace tavlo {

void MainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPaths(*event->mimeData()).isEmpty()) AcceptAsCopy(*event);
}

void MainForm::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedPaths(*event->mimeData());
    if (paths.isEmpty() || !AcceptAsCopy(*event)) return;
    // The program the files came from waits until the drop returns: opening
    // (and any message it shows) comes after.
    QTimer::singleShot(0, this, [this, paths] { OpenDropped(paths); });
}

void MainForm::OpenDropped(const QStringList& paths) {
    if (IsOneFile(paths)) {
        OpenFile(paths[0]);
    } else {
        ShowManyFiles(paths);
    }
}

void MainForm::ShowManyFiles(const QStringList& paths) {
    // A window closed during a run stays, hidden, until its files in work end.
    if (!manyFiles_ || !manyFiles_->isVisible()) {
        manyFiles_ = new ManyFilesWindow(this);
        manyFiles_->setAttribute(Qt::WA_DeleteOnClose);
    }
    manyFiles_->AddPaths(paths);
    manyFiles_->show();
    manyFiles_->raise();
    manyFiles_->activateWindow();
}

}  // namespace tavlo
