#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/window/dialogs.h"

namespace tavlo {

// The file types offered for opening and saving, as "description|patterns"
// pairs joined by "|"; the first entry is preselected.
inline constexpr const char* kFileTypes =
    "All supported image formats|*.png;*.gif;*.bmp|Single frame GIF (*.gif)|*.gif|"
    "Portable Net Graphics (*.png)|*.png|Windows bitmap (*.bmp)|*.bmp|All files (*.*)|*.*";

// Qt's name filters for a "|"-separated list of descriptions and patterns:
// "description (pattern pattern)". The dialog shows only the descriptions;
// "*.*", every file where names always have an extension, becomes "*".
QStringList NameFiltersOf(const QString& fileTypes);

// The one file dialog of the window, used both for opening and for saving.
// It remembers its start directory and the preset file name between runs.
class FileDialog {
  public:
    explicit FileDialog(Dialogs& dialogs) : dialogs_(dialogs) {}

    std::optional<QString> RunOpen(QWidget* owner) {
        return Run(owner, FileDialogRequest::Mode::Open);
    }
    std::optional<QString> RunSave(QWidget* owner) {
        return Run(owner, FileDialogRequest::Mode::Save);
    }

    QString StartDirectory = ".";
    QString FileName;

  private:
    std::optional<QString> Run(QWidget* owner, FileDialogRequest::Mode mode);
    Dialogs& dialogs_;
};

}  // namespace tavlo
