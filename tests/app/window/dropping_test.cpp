// Files and folders dropped on the main window: one file opens as Open opens
// it, more files or a folder go to the many-files window.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "app/many_files/many_files_run.h"
#include "app/many_files/many_files_window.h"
#include "window_test_support.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

// A small PNG built from four chunks, reused wherever a readable file is needed; the damaged row
// below is built separately.
const Bytes kPng = TestPng({"IHDR", "PLTE", "IDAT", "IEND"});

// Collects the three labels a load fills in, always in the same order, so two windows can be
// compared as one list; the new-size label is not part of it.
QStringList Labels(QWidget& form) {
    QStringList labels;
    for (const char* name : {"FileLabel", "PropertiesLabel", "OriginalSizeLabel"}) {
        labels << Find<QLabel>(form, name)->text();
    }
    return labels;
}

// Returns the first ManyFilesWindow child of the form, or null while no drop has created one.
ManyFilesWindow* ManyFiles(QWidget& form) {
    return form.findChild<ManyFilesWindow*>();
}

}  // namespace

class DroppingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void OneFileOpensAsOpenOpensIt_data();
    void OneFileOpensAsOpenOpensIt();
    void ManyFilesOrAFolderGoToOneManyFilesWindow();
    void ADragWithoutFilesIsRefused();
    void DropsAreTakenAsCopiesNeverAsMoves();

  private:
    // Lives for the whole test case and receives the native-format user settings from
    // initTestCase, so no run reads or writes the real ones.
    QTemporaryDir settings_;
};

void DroppingTest::initTestCase() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
}

void DroppingTest::OneFileOpensAsOpenOpensIt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("bytes");
    // Each row is opened twice, once through the Open button and once by a drop; for the damaged
    // row the two routes must also give the same error message.
    QTest::newRow("PNG") << "one.png" << kPng;
    QTest::newRow("GIF") << "one.gif" << TestGif(5, 4);
    QTest::newRow("BMP") << "one.bmp" << TestBmp(3, 2);
    QTest::newRow("damaged") << "broken.png" << Bytes{0x89, 'P', 'N', 'G'};
}

void DroppingTest::OneFileOpensAsOpenOpensIt() {
    QFETCH(QString, name);
    QFETCH(Bytes, bytes);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, name, bytes);
    FakeDialogs openedDialogs;
    auto opened = MakeForm(openedDialogs);
    // The fake dialog returns this path as the user's choice, so the click loads it without a real
    // file dialog.
    openedDialogs.NextFileChoice = path;
    Find<QPushButton>(*opened, "OpenButton")->click();

    FakeDialogs droppedDialogs;
    auto dropped = MakeForm(droppedDialogs);
    // The returned drop action is non-zero unless it is Qt::IgnoreAction, so this passes only when
    // the drop was accepted.
    QVERIFY(DropPaths(*dropped, {path}));
    // The file opens after the drop has returned: its labels or its message show it.
    QTRY_VERIFY(Labels(*dropped) == Labels(*opened) &&
                droppedDialogs.Messages.size() == openedDialogs.Messages.size());
    QCOMPARE(dropped->CurrentFileName(), opened->CurrentFileName());
    // Message by message, the drop must show the same text as Open did, in the same order.
    for (size_t i = 0; i < openedDialogs.Messages.size(); ++i) {
        QCOMPARE(droppedDialogs.Messages[i].Text, openedDialogs.Messages[i].Text);
    }
    // A single file must not create the many-files window.
    QVERIFY(!ManyFiles(*dropped));
}

void DroppingTest::ManyFilesOrAFolderGoToOneManyFilesWindow() {
    QTemporaryDir dir;
    const QString a = WriteFile(dir, "a.png", kPng);
    const QString b = WriteFile(dir, "b.gif", TestGif(5, 4));
    // mkpath makes both levels at once, so c.bmp lies one level down and d.png two levels down.
    QVERIFY(QDir(dir.path()).mkpath("folder/deeper"));
    WriteFile(dir, "folder/c.bmp", TestBmp(3, 2));
    WriteFile(dir, "folder/deeper/d.png", kPng);
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    const QString fileLabel = Find<QLabel>(*form, "FileLabel")->text();

    QVERIFY(DropPaths(*form, {a, b}));
    QTRY_VERIFY(ManyFiles(*form) && ManyFiles(*form)->isVisible());
    ManyFilesWindow* window = ManyFiles(*form);
    // Two dropped files, so the title counts two.
    QCOMPARE(window->windowTitle(), "Tavlo — 2 files");
    // A folder joins the window that is open, with its subfolders' pictures.
    QVERIFY(DropPaths(*form, {dir.filePath("folder")}));
    // The folder adds c.bmp and deeper/d.png: 2 + 2 gives 4.
    QTRY_COMPARE(window->windowTitle(), "Tavlo — 4 files");
    // The second drop reused the open window instead of making another.
    QCOMPARE(form->findChildren<ManyFilesWindow*>().size(), 1);
    // None of the four has left the waiting state at this point.
    QCOMPARE(window->Run().CountIn(FileState::Waiting), size_t(4));
    // Nothing was opened in the main window.
    QCOMPARE(Find<QLabel>(*form, "FileLabel")->text(), fileLabel);
    QVERIFY(dialogs.Messages.empty());
}

void DroppingTest::ADragWithoutFilesIsRefused() {
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    // An empty path list must yield Qt::IgnoreAction, which is zero and so fails the check.
    QVERIFY(!DropPaths(*form, {}));
}

// A file manager that hears its files were moved deletes them.
void DroppingTest::DropsAreTakenAsCopiesNeverAsMoves() {
    QTemporaryDir dir;
    const QString a = WriteFile(dir, "a.png", kPng);
    const QString b = WriteFile(dir, "b.png", kPng);
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    // Offered copy or move, the main window picks copy.
    QCOMPARE(DropPaths(*form, {a, b}, Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    QTRY_VERIFY(ManyFiles(*form) && ManyFiles(*form)->isVisible());
    ManyFilesWindow& window = *ManyFiles(*form);
    // Offered move or link, the many-files window takes the link; offered move alone, in the next
    // two calls, both windows refuse.
    QCOMPARE(DropPaths(window, {a}, Qt::MoveAction | Qt::LinkAction), Qt::LinkAction);
    QCOMPARE(DropPaths(window, {a}, Qt::MoveAction), Qt::IgnoreAction);
    QCOMPARE(DropPaths(*form, {a}, Qt::MoveAction), Qt::IgnoreAction);
    // Both dropped files must still exist after every drop above.
    QVERIFY(QFile::exists(a) && QFile::exists(b));
}

QTEST_MAIN(DroppingTest)
#include "dropping_test.moc"
