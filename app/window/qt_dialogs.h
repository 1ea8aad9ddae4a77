#pragma once

#include "app/window/dialogs.h"

namespace tavlo {

// The real dialogs: Qt's message boxes, file dialog and desktop services.
class QtDialogs : public Dialogs {
public:
    void ShowMessage(QWidget* owner, const QString& title, const QString& text,
                     MessageIcon icon) override;
    std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request) override;
    void OpenUrl(const QString& url) override;
};

}  // namespace tavlo
