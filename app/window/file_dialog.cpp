#include "app/window/file_dialog.h"

namespace tavlo {

QStringList NameFiltersOf(const QString& fileTypes) {
    QStringList parts = fileTypes.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';');
        // Here a name need not have a dot; "*.*" would hide the ones without.
        for (QString& pattern : patterns) {
            if (pattern == "*.*") pattern = "*";
        }
        filters << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

std::optional<QString> FileDialog::Run(QWidget* owner, FileDialogRequest::Mode mode) {
    FileDialogRequest request;
    request.DialogMode = mode;
    request.StartDirectory = StartDirectory;
    request.FileName = FileName;
    request.NameFilters = NameFiltersOf(kFileTypes);
    request.DefaultSuffix = "png";
    return dialogs_.RunFileDialog(owner, request);
}

}  // namespace tavlo
