#include "app/window/file_dialog.h"

namespace tavlo {

QStringList NameFiltersOf(const QString& fileTypes) {
    QStringList parts = fileTypes.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString shown = "(" + patterns + ")";
        filters << (parts[i].endsWith(shown) ? parts[i] : parts[i] + " " + shown);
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
