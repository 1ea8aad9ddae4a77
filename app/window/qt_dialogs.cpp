#include "app/window/qt_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/window/window_font.h"

namespace tavlo {

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The automatic mode shows its boxes without the window, whose font the
// application would otherwise pass on. A path or an address in the text can
// be selected and copied.
void ShowInWindowStyle(QMessageBox& box) {
    box.setFont(WindowFont());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
}

}  // namespace

void QtDialogs::ShowMessage(QWidget* owner, const QString& title, const QString& text,
                            MessageIcon icon) {
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, owner);
    ShowInWindowStyle(box);
    box.exec();
}

bool QtDialogs::AskYesNo(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    // Enter alone must not destroy anything.
    box.setDefaultButton(QMessageBox::No);
    ShowInWindowStyle(box);
    return box.exec() == QMessageBox::Yes;
}

void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    bool open = request.DialogMode == FileDialogRequest::Mode::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Open insists on an existing file; both modes insist on an existing folder.
    // Saving over an existing file asks first.
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The list shows the descriptions only; the patterns after them are this
    // platform's, which differ from what a description may show ("*" for "*.*").
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(request.NameFilters);
    dialog.setDefaultSuffix(request.DefaultSuffix);
    if (!request.StartDirectory.isEmpty()) dialog.setDirectory(request.StartDirectory);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
}

std::optional<QString> QtDialogs::RunFileDialog(QWidget* owner, const FileDialogRequest& request) {
    QFileDialog dialog(owner);
    SetUpFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

bool QtDialogs::OpenUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

}  // namespace tavlo
