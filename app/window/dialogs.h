#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tavlo {

enum class MessageIcon { None, Error, Warning };

// What one run of the file dialog is asked to show.
struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode DialogMode = Mode::Open;
    QString StartDirectory;  // empty: the platform chooses
    QString FileName;
    QStringList NameFilters;
    QString DefaultSuffix;
};

// Everything through which the window waits for the user or hands work to
// the desktop: message boxes, file dialogs and opening a link. The window
// talks only to this interface, so tests put a recorder in its place and
// never block on a modal window.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual void ShowMessage(QWidget* owner, const QString& title, const QString& text,
                             MessageIcon icon) = 0;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* owner, const QString& title, const QString& text) = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> RunFileDialog(QWidget* owner,
                                                 const FileDialogRequest& request) = 0;
    // Hands a link to the desktop's handler for it (the mail program for
    // "mailto:"); false when the desktop has none to hand it to.
    virtual bool OpenUrl(const QString& url) = 0;
};

}  // namespace tavlo
