// The real dialogs: the font and buttons of the message boxes, and what the
// file dialog shows. Every modal box is closed by a timer from inside its
// own event loop, so nothing waits for a user.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "app/window/file_dialog.h"
#include "app/window/qt_dialogs.h"
#include "app/window/window_font.h"
#include "window_test_support.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

// Runs `look` on the message box once it shows, then presses `answer` in it.
void WhenBoxShows(std::function<void(QMessageBox&)> look, QMessageBox::StandardButton answer) {
    QTimer::singleShot(0, [look, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        look(*box);
        box->button(answer)->click();
    });
}

// The font in which the box shows its text.
QFont TextFont(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    return label ? label->font() : QFont();
}

// The names the file dialog lists in its folder, once it has read it.
QStringList ListedNames(QFileDialog& dialog) {
    auto* view = dialog.findChild<QListView*>("listView");
    QStringList names;
    QAbstractItemModel* model = view->model();
    QModelIndex folder = view->rootIndex();
    for (int row = 0; row < model->rowCount(folder); ++row) {
        names << model->index(row, 0, folder).data().toString();
    }
    names.sort();
    return names;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void MessageBoxesUseTheWindowFont_data();
    void MessageBoxesUseTheWindowFont();
    void QuestionAnswersYesOrNo_data();
    void QuestionAnswersYesOrNo();
    void FileDialogListsDescriptionsAndMatchesNamesWithoutADot();
};

void DialogsTest::MessageBoxesUseTheWindowFont_data() {
    QTest::addColumn<bool>("question");
    QTest::newRow("message") << false;
    QTest::newRow("question") << true;
}

void DialogsTest::MessageBoxesUseTheWindowFont() {
    QFETCH(bool, question);
    // As in the automatic mode: no window has set the application's font.
    QVERIFY(QApplication::font() != WindowFont());
    QtDialogs dialogs;
    QFont shown;
    QString title;
    WhenBoxShows(
        [&](QMessageBox& box) {
            shown = TextFont(box);
            title = box.windowTitle();
        },
        question ? QMessageBox::No : QMessageBox::Ok);
    if (question) {
        dialogs.AskYesNo(nullptr, "Tavlo", "Replace it?");
    } else {
        dialogs.ShowMessage(nullptr, "Tavlo", "File x.png not found.", MessageIcon::Warning);
    }
    QCOMPARE(title, QString("Tavlo"));
    QCOMPARE(shown.family(), WindowFont().family());
    QCOMPARE(shown.pixelSize(), WindowFont().pixelSize());
}

void DialogsTest::QuestionAnswersYesOrNo_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void DialogsTest::QuestionAnswersYesOrNo() {
    QFETCH(int, button);
    QFETCH(bool, yes);
    QtDialogs dialogs;
    QMessageBox::StandardButtons buttons;
    QAbstractButton* preset = nullptr;
    WhenBoxShows(
        [&](QMessageBox& box) {
            buttons = box.standardButtons();
            preset = box.defaultButton();
            QVERIFY(preset == box.button(QMessageBox::No));
        },
        QMessageBox::StandardButton(button));
    QCOMPARE(dialogs.AskYesNo(nullptr, "Tavlo", "Replace it?"), yes);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
}

void DialogsTest::FileDialogListsDescriptionsAndMatchesNamesWithoutADot() {
    QTemporaryDir dir;
    for (const char* name : {"README", "a.png", "b.gif", "notes.txt"}) WriteFile(dir, name, {1});
    FileDialogRequest request;
    request.DialogMode = FileDialogRequest::Mode::Save;
    request.NameFilters = NameFiltersOf(kFileTypes);
    request.StartDirectory = dir.path();
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    SetUpFileDialog(dialog, request);
    dialog.show();

    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    QStringList shown;
    for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    QCOMPARE(shown, QStringList({"All supported image formats", "Single frame GIF (*.gif)",
                                 "Portable Net Graphics (*.png)", "Windows bitmap (*.bmp)",
                                 "All files (*.*)"}));
    QTRY_COMPARE(ListedNames(dialog), QStringList({"a.png", "b.gif"}));
    dialog.selectNameFilter(request.NameFilters.last());
    QTRY_COMPARE(ListedNames(dialog), QStringList({"README", "a.png", "b.gif", "notes.txt"}));
    // Saving over an existing file asks first.
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    dialog.close();
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
