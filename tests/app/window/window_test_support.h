#pragma once

// What the window tests share: a recorder in place of the dialogs, small
// image files made in code, and the window made as the program makes it.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/dialogs.h"
#include "app/window/main_form.h"

namespace tavlo::testing {

using Bytes = std::vector<uint8_t>;

struct ShownMessage {
    QWidget* Owner;
    QString Title;
    QString Text;
    MessageIcon Icon;
};

// Records every message, question, dialog run and link instead of showing anything.
class FakeDialogs : public Dialogs {
  public:
    void ShowMessage(QWidget* owner, const QString& title, const QString& text,
                     MessageIcon icon) override {
        Messages.push_back({owner, title, text, icon});
    }
    bool AskYesNo(QWidget* owner, const QString& title, const QString& text) override {
        Questions.push_back({owner, title, text, MessageIcon::None});
        return AnswerYes;
    }
    std::optional<QString> RunFileDialog(QWidget*, const FileDialogRequest& request) override {
        FileDialogRuns.push_back(request);
        return NextFileChoice;
    }
    bool OpenUrl(const QString& url) override {
        OpenedUrls.push_back(url);
        return UrlOpens;
    }

    std::vector<ShownMessage> Messages;
    std::vector<ShownMessage> Questions;
    bool AnswerYes = false;  // what every question gets
    std::vector<FileDialogRequest> FileDialogRuns;
    std::optional<QString> NextFileChoice;  // what every file dialog answers
    std::vector<QString> OpenedUrls;
    bool UrlOpens = true;  // whether the desktop has a handler for links
};

// A PNG file with the chunks named in order. IHDR describes a width × height
// picture of the colour type and depth; the data of the other known names
// is made to fit: PLTE has 4 entries, tRNS alphas 0 and 128, tEXt and tIME
// are valid, and any other name carries three bytes.
Bytes TestPng(const std::vector<std::string>& order, uint32_t width = 3, uint32_t height = 2,
              uint8_t depth = 8, uint8_t colourType = 3);
// A width × height PNG file (not paletted) whose samples take many values:
// IHDR, a gAMA chunk when gamma (in 1/100000) is given, IDAT, IEND.
Bytes PatternPng(uint8_t depth, uint8_t colourType, std::optional<uint32_t> gamma = {},
                 uint32_t width = 16, uint32_t height = 8);
// A GIF with one width × height frame of 4 colours (none when frames is 0).
Bytes TestGif(uint16_t width, uint16_t height, int frames = 1);
// A 24-bit BMP file, rows bottom-up.
Bytes TestBmp(int32_t width, int32_t height);

// Writes bytes to name in dir and returns the path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const Bytes& bytes);

// Drags the files and folders onto target, offering those actions, and drops
// them there; the action target took, IgnoreAction when it refused them on
// entering or at the drop.
Qt::DropAction DropPaths(QWidget& target, const QStringList& paths,
                         Qt::DropActions offered = Qt::CopyAction);

// The window as the program makes it, with arguments after the program name.
std::unique_ptr<MainForm> MakeForm(FakeDialogs& dialogs, const QStringList& arguments = {});

// The control with that object name, or null.
template <typename Control>
Control* Find(QWidget& form, const char* name) {
    return form.findChild<Control*>(name);
}

// The names in the chunk list box, in order.
QStringList ListedChunks(QWidget& form);
// The names of the image's chunks, in order.
QStringList ImageChunks(MainForm& form);

}  // namespace tavlo::testing
