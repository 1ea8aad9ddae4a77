#pragma once

#include "app/window/dialogs.h"

class QFileDialog;

namespace tavlo {

// The real dialogs: Qt's message boxes, file dialog and desktop services.
// The message boxes use the window's font, also when no window is shown (the
// automatic mode's messages).
class QtDialogs : public Dialogs {
  public:
    void ShowMessage(QWidget* owner, const QString& title, const QString& text,
                     MessageIcon icon) override;
    bool AskYesNo(QWidget* owner, const QString& title, const QString& text) override;
    std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request) override;
    bool OpenUrl(const QString& url) override;
};

// Gives a Qt file dialog what one run asks for.
void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request);

}  // namespace tavlo
