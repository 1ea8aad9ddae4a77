// The many-files window: a folder of files through the smallest-files
// rewrite, drops during a run, Cancel, failures that stop no other file,
// the choices kept between runs, and screenshots during and after a run.
#include "app/many_files/many_files_window.h"

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

#include "app/batch/done_files.h"
#include "app/many_files/file_table_model.h"
#include "app/many_files/many_files_run.h"
#include "app/window/window_test_support.h"
#include "platform/extended_attributes.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

// Two minutes in milliseconds; every wait for a run's end uses it as its limit.
constexpr int kRunTimeout = 120000;

// A PNG file that the rewrite makes smaller (it drops the text and time
// chunks); each width gives other bytes.
Bytes ShrinkablePng(uint32_t width) {
    // Only the width changes between files, so no two files made with different widths have the
    // same bytes.
    return TestPng({"IHDR", "PLTE", "tEXt", "IDAT", "tIME", "IEND"}, width, 6);
}

Bytes DamagedPng() {
    // The PNG signature takes 8 bytes and the header chunk's length and type take 4 each, followed
    // by 13 data bytes, so the CRC starts at 8 + 4 + 4 + 13 = 29.
    Bytes bytes = ShrinkablePng(4);
    // Flipping every bit of that byte makes the stored CRC disagree with the header, while the
    // file keeps its PNG signature.
    bytes[29] ^= 0xFF;  // the header chunk's CRC
    return bytes;
}

Bytes ReadBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as no bytes, so a comparison with real content fails
    // instead of stopping the test.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

// count shrinkable files in folder, a third of them in a subfolder.
QStringList MakeFiles(const QTemporaryDir& dir, const QString& folder, int count) {
    // mkpath makes both the folder and its sub folder, along with any missing parents.
    QDir(dir.path()).mkpath(folder + "/sub");
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // Index 0 gives folder/sub/picture00.png and index 7 gives folder/picture07.png; the
        // number is padded to two digits with zeros.
        const QString name = QString("%1/%2picture%3.png")
                                 .arg(folder, i % 3 == 0 ? "sub/" : "")
                                 .arg(i, 2, 10, QChar('0'));
        // Indexes divisible by 3 go into sub, so 17 of 50 files land there. The width 4 + i gives
        // every file different bytes.
        paths << WriteFile(dir, name, ShrinkablePng(uint32_t(4 + i)));
    }
    return paths;
}

// Wraps a shown window. Row finds a file's entry in the run, ViewRow maps that entry through the
// table's sort proxy, and Cell and Tip read the display and tooltip text there.
struct ManyFilesForm {
    ManyFilesForm() {
        // The window is shown so that visibility checks and key presses behave as they would for a
        // user.
        window.show();
        // The quickest effort keeps the runs short.
        Find<QComboBox>(window, "EffortBox")->setCurrentIndex(0);
    }
    void Start() { Find<QPushButton>(window, "StartButton")->click(); }
    // Returns false if the run is still going when kRunTimeout runs out.
    bool WaitForTheEnd() {
        return QTest::qWaitFor([this] { return !window.Run().Running(); }, kRunTimeout);
    }
    const FileRow& Row(const QString& fileName) const {
        for (const FileRow& row : window.Run().Rows()) {
            // Matching a slash plus the name compares whole final names, so x.png does not match
            // ax.png. A name in sub also matches, and the first match wins.
            if (QString::fromStdString(row.File.Path).endsWith("/" + fileName)) return row;
        }
        // qFatal ends the whole test program, not just this test.
        qFatal("no row for %s", qPrintable(fileName));
    }
    // The row the table shows the file in, however it is sorted.
    int ViewRow(const QString& fileName) const {
        // The row's address minus the start of Rows() gives its index there, which is used as the
        // row in the source model.
        const auto at = int(&Row(fileName) - window.Run().Rows().data());
        // The table's model must be a QSortFilterProxyModel; if it is not, the reference cast
        // throws std::bad_cast.
        const auto& sorted = dynamic_cast<const QSortFilterProxyModel&>(model());
        return sorted.mapFromSource(sorted.sourceModel()->index(at, 0)).row();
    }
    QString Cell(const QString& fileName, int column) const {
        return model().index(ViewRow(fileName), column).data(Qt::DisplayRole).toString();
    }
    QString Tip(const QString& fileName, int column) const {
        return model().index(ViewRow(fileName), column).data(Qt::ToolTipRole).toString();
    }
    const QAbstractItemModel& model() const {
        // Find takes a non-const window, hence the const_cast in this const accessor.
        return *Find<QTableView>(const_cast<ManyFilesWindow&>(window), "FileTable")->model();
    }
    QString Text(const char* label) { return Find<QLabel>(window, label)->text(); }
    void Shoot(const QString& name) {
        // The folder macro and "/" join as adjacent string literals. QVERIFY fails the test if the
        // image cannot be saved.
        QVERIFY(window.grab().save(TAVLO_SCREENSHOT_DIR "/" + name));
    }

    ManyFilesWindow window;
};

// The effective user is one that may not write other users' files (nobody,
// when the test runs as root) until the end of the scope.
class AsNormalUser {
  public:
    // The group is changed before the user, because a process that is no longer root may not
    // change its group.
    AsNormalUser() : wasRoot_(::geteuid() == 0) {
        if (wasRoot_) QVERIFY(::setegid(65534) == 0 && ::seteuid(65534) == 0);
    }
    ~AsNormalUser() {
        // The steps run in reverse: the user goes back to root first, so that the group may then
        // be restored.
        if (wasRoot_) QVERIFY(::seteuid(0) == 0 && ::setegid(0) == 0);
    }

  private:
    // Only a process that began as root is switched, and so only it is switched back.
    bool wasRoot_;
};

}  // namespace

class ManyFilesWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest calls init before every test slot.
    void init();
    void AFolderOfFiftyFilesIsMadeSmaller();
    void FilesDroppedDuringARunJoinIt();
    void CancelStartsNoMoreAndLeavesTheWaitingFilesAlone();
    void AFailedFileStopsNoOtherAndShowsItsReason();
    void AWriteProtectedFileFailsWithItsReason();
    void GifAndBmpFilesBecomePngFilesOnlyWhenChosen();
    void ChoicesAreRememberedBetweenRuns();
    void TitleNamesWhatTheWindowHolds();
    void AnEmptyFolderSaysSo();
    void ClosingDuringARunAsksAndNeverWaits();
    void TheKeyboardStartsCancelsAndCloses();
    void TheEndOfARunIsToldTheDesktop();
    void KeptOriginalsStayAndTheResultsGoToTheFolderChosen();
    void OriginalsThatSmallerFilesReplaceGoToTheTrash();
    void ARunAgainPassesOverWhatAnEarlierRunDid();
    void OneFileByTwoNamesIsOneRow();
    void RowsAreRemovedAndFailedFilesTriedAgain();
    void AnotherChoiceAfterARunLetsItRunAgain();
    void TheHelpSaysHowNautilusGetsTheScript();
    void AClickOnAHeaderSortsByItsColumn();
    void ScreenshotsDuringAndAfterARun();

  private:
    // Each init replaces this folder, which deletes the previous test's settings along with it.
    std::unique_ptr<QTemporaryDir> settings_;
};

void ManyFilesWindowTest::init() {
    // Each test starts from the defaults, and none reaches the user's settings.
    settings_ = std::make_unique<QTemporaryDir>();
    // Settings in native format for the user scope are read from and written to the temporary
    // folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_->path());
}

void ManyFilesWindowTest::AFolderOfFiftyFilesIsMadeSmaller() {
    QTemporaryDir dir;
    const QStringList paths = MakeFiles(dir, "folder", 50);
    uint64_t before = 0;
    // The sizes on disk before the run, which the totals must match later.
    for (const QString& path : paths) before += uint64_t(QFileInfo(path).size());
    ManyFilesForm form;
    // Adding the folder also takes in its sub folder. A file's name in the table is its path
    // relative to the folder that was added.
    form.window.AddPaths({dir.filePath("folder")});
    QCOMPARE(form.window.windowTitle(), "Tavlo — 50 files");
    QCOMPARE(form.Cell("picture00.png", FileTableModel::FileColumn), "sub/picture00.png");
    QCOMPARE(form.Cell("picture00.png", FileTableModel::StateColumn), "waiting");

    form.Start();
    // As soon as Start is clicked, the choices and Start are disabled and only Cancel can be used.
    QVERIFY(form.window.Run().Running());
    QVERIFY(!Find<QWidget>(form.window, "Choices")->isEnabled());
    QVERIFY(!Find<QPushButton>(form.window, "StartButton")->isEnabled());
    QVERIFY(Find<QPushButton>(form.window, "CancelButton")->isEnabled());
    QVERIFY(form.WaitForTheEnd());

    QCOMPARE(form.window.Run().CountIn(FileState::Done), size_t(50));
    uint64_t after = 0;
    for (const QString& path : paths) after += uint64_t(QFileInfo(path).size());
    QVERIFY(after < before);
    const Totals& totals = form.window.Run().FinishedTotals();
    // The totals are checked byte for byte against the sizes on disk, both before and after.
    QCOMPARE(totals.Before, before);
    QCOMPARE(totals.After, after);
    QVERIFY2(form.Text("TotalLabel")
                 .startsWith(QString("Total: %1 bytes before")
                                 .arg(QLocale(QLocale::English).toString(qulonglong(before)))),
             qPrintable(form.Text("TotalLabel")));
    QCOMPARE(form.Text("StatusLabel"), "Finished");
    auto* progress = Find<QProgressBar>(form.window, "ProgressBar");
    // The progress bar counts files, so it ends at 50 of 50.
    QCOMPARE(progress->value(), 50);
    QCOMPARE(progress->maximum(), 50);
    const QString file = "picture07.png";
    QCOMPARE(form.Cell(file, FileTableModel::StateColumn), "done");
    // The After column holds the new size on disk as a plain number.
    QCOMPARE(form.Cell(file, FileTableModel::AfterColumn),
             QString::number(QFileInfo(paths[7]).size()));
    QVERIFY(form.Cell(file, FileTableModel::SavingColumn).endsWith(" %"));
    QVERIFY(Find<QWidget>(form.window, "Choices")->isEnabled());
}

void ManyFilesWindowTest::FilesDroppedDuringARunJoinIt() {
    QTemporaryDir dir;
    MakeFiles(dir, "first", 20);
    const QStringList later = MakeFiles(dir, "later", 3);
    ManyFilesForm form;
    form.window.AddPaths({dir.filePath("first")});
    form.Start();
    // later[0] lies in later/sub.
    QVERIFY(DropPaths(form.window, {later[1], dir.filePath("later/sub")}));
    QVERIFY(form.window.Run().Running());
    // During a run the title tells how far it got.
    QVERIFY2(form.window.windowTitle().endsWith(" of 22 files"),
             qPrintable(form.window.windowTitle()));
    // A file listed already is not listed twice.
    QVERIFY(DropPaths(form.window, {later[0]}));
    // later[0] was already added through the sub folder, so the list stays at 22 rows.
    QCOMPARE(form.window.Run().Rows().size(), size_t(22));
    QVERIFY(form.WaitForTheEnd());
    QCOMPARE(form.window.Run().CountIn(FileState::Done), size_t(22));
    QCOMPARE(Find<QProgressBar>(form.window, "ProgressBar")->value(), 22);
    // Once the run is over, the title goes back to the plain count.
    QCOMPARE(form.window.windowTitle(), "Tavlo — 22 files");
}

void ManyFilesWindowTest::CancelStartsNoMoreAndLeavesTheWaitingFilesAlone() {
    QTemporaryDir dir;
    const QStringList paths = MakeFiles(dir, "folder", 50);
    std::vector<Bytes> originals;
    for (const QString& path : paths) originals.push_back(ReadBytes(path));
    ManyFilesForm form;
    form.window.AddPaths(paths);
    form.Start();
    // Cancel comes right after Start, so only the files already taken up can finish.
    Find<QPushButton>(form.window, "CancelButton")->click();
    QVERIFY(!Find<QPushButton>(form.window, "CancelButton")->isEnabled());
    QVERIFY(form.WaitForTheEnd());

    // Only the files in work when Cancel came were finished, whole.
    const ManyFilesRun& run = form.window.Run();
    const size_t finished = run.CountIn(FileState::Done);
    QVERIFY(finished >= 1);
    // The upper bound is QThread::idealThreadCount, the most files the test expects to be in work
    // at once.
    QVERIFY(finished <= size_t(QThread::idealThreadCount()));
    QCOMPARE(run.CountIn(FileState::Waiting), 50 - finished);
    for (size_t i = 0; i < run.Rows().size(); ++i) {
        const FileRow& row = run.Rows()[i];
        const Bytes now = ReadBytes(QString::fromStdString(row.File.Path));
        // Each row's original bytes are looked up by its path's position in paths, because the run
        // may list rows in another order.
        const Bytes& original = originals[size_t(paths.indexOf(row.File.Path.c_str()))];
        if (row.State == FileState::Waiting) QVERIFY(now == original);
        // A finished file's size on disk must equal the size recorded in its row, so it was
        // written out whole.
        if (row.State == FileState::Done) QCOMPARE(uint64_t(now.size()), row.Result.NewSize);
    }
    // With 4 files finished, for example, the status reads "46 waiting".
    QCOMPARE(form.Text("StatusLabel"), QString("%1 waiting").arg(50 - finished));
    // The waiting files can be started again.
    QVERIFY(Find<QPushButton>(form.window, "StartButton")->isEnabled());
    // The same run goes on, so the second Start takes up the waiting files and the count reaches
    // all 50.
    form.Start();
    QVERIFY(form.WaitForTheEnd());
    QCOMPARE(run.CountIn(FileState::Done), size_t(50));
}

void ManyFilesWindowTest::AFailedFileStopsNoOtherAndShowsItsReason() {
    QTemporaryDir dir;
    // Six good files plus the broken and the empty one make 8 rows: 6 should be done and 2 should
    // fail.
    MakeFiles(dir, "folder", 6);
    WriteFile(dir, "folder/broken.png", DamagedPng());
    WriteFile(dir, "folder/empty.png", {});
    ManyFilesForm form;
    form.window.AddPaths({dir.filePath("folder")});
    form.Start();
    QVERIFY(form.WaitForTheEnd());
    QCOMPARE(form.window.Run().CountIn(FileState::Done), size_t(6));
    QCOMPARE(form.window.Run().CountIn(FileState::Failed), size_t(2));
    const std::pair<QString, QString> failures[] = {{"broken.png", "damaged"},
                                                    {"empty.png", "not a PNG, GIF or BMP file"}};
    for (const auto& [name, why] : failures) {
        QCOMPARE(form.Cell(name, FileTableModel::StateColumn), "failed");
        const QString reason = form.Cell(name, FileTableModel::ReasonColumn);
        QVERIFY2(reason.startsWith(why), qPrintable(reason));
        // The reason only has to start with the expected words; the state's tooltip repeats the
        // whole reason.
        QCOMPARE(form.Tip(name, FileTableModel::StateColumn), reason);
        QCOMPARE(form.Cell(name, FileTableModel::AfterColumn), "");
    }
    // A file that failed keeps its bytes exactly as they were.
    QCOMPARE(ReadBytes(dir.filePath("folder/broken.png")), DamagedPng());
    QCOMPARE(form.Text("StatusLabel"), "Finished, 2 failed");
}

void ManyFilesWindowTest::AWriteProtectedFileFailsWithItsReason() {
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "locked.png", ShrinkablePng(9));
    // The folder gives write permission to its owner alone, and the file gets none, so a user who
    // is not root can change neither.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    ManyFilesForm form;
    form.window.AddPaths({path});
    {
        // Root could write the file anyway, so only the run happens as an ordinary user. The scope
        // ends before the temporary folder is removed.
        AsNormalUser user;
        form.Start();
        QVERIFY(form.WaitForTheEnd());
    }
    const QString name = "locked.png";
    QCOMPARE(form.Cell(name, FileTableModel::StateColumn), "failed");
    const QString reason = form.Cell(name, FileTableModel::ReasonColumn);
    QCOMPARE(reason, "The file " + path + " is write-protected; it was not changed.");
    QCOMPARE(form.Tip(name, FileTableModel::ReasonColumn), reason);
    // The Before column still shows the file's size, which stays unchanged.
    QCOMPARE(form.Cell(name, FileTableModel::BeforeColumn),
             QString::number(ShrinkablePng(9).size()));
    QCOMPARE(ReadBytes(path), ShrinkablePng(9));
}

void ManyFilesWindowTest::GifAndBmpFilesBecomePngFilesOnlyWhenChosen() {
    // The same steps run once with conversion off and once with it on, each time with a new folder
    // and window.
    for (const bool makePngs : {false, true}) {
        QTemporaryDir dir;
        const QString gif = WriteFile(dir, "a.gif", TestGif(40, 30));
        const QString bmp = WriteFile(dir, "b.bmp", TestBmp(40, 30));
        ManyFilesForm form;
        Find<QCheckBox>(form.window, "MakePngsCheck")->setChecked(makePngs);
        form.window.AddPaths({dir.path()});
        form.Start();
        QVERIFY(form.WaitForTheEnd());
        for (const QString name : {"a", "b"}) {
            const QString state = makePngs ? "done" : "skipped";
            const QString source = name + (name == "a" ? ".gif" : ".bmp");
            QCOMPARE(form.Cell(source, FileTableModel::StateColumn), state);
            const QString png = dir.filePath(name + ".png");
            QCOMPARE(QFileInfo::exists(png), makePngs);
            // The file's tooltip is its full path, with a second line naming the new PNG file when
            // one was made.
            const QString tip = dir.filePath(source) + (makePngs ? "\nbecame " + png : "");
            QCOMPARE(form.Tip(source, FileTableModel::FileColumn), tip);
            // The new file is named in its row, and saves nothing: the GIF or BMP file stays.
            if (makePngs) {
                QCOMPARE(form.Cell(source, FileTableModel::ReasonColumn), "made " + name + ".png");
                QCOMPARE(form.Cell(source, FileTableModel::SavingColumn), "");
            }
        }
        // made is the combined size of the two new PNG files, or 0 when none was made.
        const uint64_t made = makePngs ? uint64_t(QFileInfo(dir.filePath("a.png")).size() +
                                                  QFileInfo(dir.filePath("b.png")).size())
                                       : 0;
        QCOMPARE(form.Text("TotalLabel"),
                 makePngs ? QString("Total: 2 PNG files made from GIF and BMP files (%1 bytes)")
                                .arg(QLocale(QLocale::English).toString(qulonglong(made)))
                          : QString("Total: no file finished yet"));
        // The GIF and BMP files keep their bytes either way.
        QCOMPARE(ReadBytes(gif), TestGif(40, 30));
        QCOMPARE(ReadBytes(bmp), TestBmp(40, 30));
    }
}

void ManyFilesWindowTest::ChoicesAreRememberedBetweenRuns() {
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "one.png", ShrinkablePng(5));
    {
        // With the empty settings folder from init, a new window shows the defaults.
        ManyFilesWindow fresh;
        QCOMPARE(Find<QComboBox>(fresh, "EffortBox")->currentText(), "2 (balanced)");
        QCOMPARE(Find<QComboBox>(fresh, "MetadataBox")->currentText(), "safe");
        QVERIFY(!Find<QCheckBox>(fresh, "ZopfliCheck")->isChecked());
        QVERIFY(!Find<QCheckBox>(fresh, "InterlaceCheck")->isChecked());
        QVERIFY(Find<QCheckBox>(fresh, "MakePngsCheck")->isChecked());
    }
    {
        ManyFilesForm form;
        // As the checks below show, index 2 of the effort box is "3 (thorough)" and index 2 of the
        // metadata box is "none".
        Find<QComboBox>(form.window, "EffortBox")->setCurrentIndex(2);
        Find<QComboBox>(form.window, "MetadataBox")->setCurrentIndex(2);
        Find<QCheckBox>(form.window, "ZopfliCheck")->setChecked(true);
        Find<QCheckBox>(form.window, "InterlaceCheck")->setChecked(true);
        Find<QCheckBox>(form.window, "MakePngsCheck")->setChecked(false);
        form.window.AddPaths({path});
        form.Start();
        QVERIFY(form.WaitForTheEnd());
    }
    // This window is built after the earlier one was destroyed, and reads the choices back from
    // the same settings folder.
    ManyFilesWindow next;
    QCOMPARE(Find<QComboBox>(next, "EffortBox")->currentText(), "3 (thorough)");
    QCOMPARE(Find<QComboBox>(next, "MetadataBox")->currentText(), "none");
    QVERIFY(Find<QCheckBox>(next, "ZopfliCheck")->isChecked());
    QVERIFY(Find<QCheckBox>(next, "InterlaceCheck")->isChecked());
    QVERIFY(!Find<QCheckBox>(next, "MakePngsCheck")->isChecked());
}

void ManyFilesWindowTest::TitleNamesWhatTheWindowHolds() {
    // The word is singular only for 1; 0 takes the plural like any other count.
    QCOMPARE(ManyFilesTitle(0), "Tavlo — 0 files");
    QCOMPARE(ManyFilesTitle(1), "Tavlo — 1 file");
    QCOMPARE(ManyFilesTitle(16), "Tavlo — 16 files");
}

void ManyFilesWindowTest::AnEmptyFolderSaysSo() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("empty"));
    // The folder is not empty, but it holds nothing that can be processed.
    WriteFile(dir, "empty/notes.txt", {'n'});
    ManyFilesForm form;
    form.window.AddPaths({dir.filePath("empty")});
    QCOMPARE(form.Text("StatusLabel"), "no PNG, GIF or BMP files in " + dir.filePath("empty"));
    // Not a busy bar, as if files were being looked for.
    auto* progress = Find<QProgressBar>(form.window, "ProgressBar");
    // A QProgressBar whose minimum and maximum are both 0 shows a busy bar, so the range must be
    // wider than that.
    QVERIFY(progress->maximum() > progress->minimum());
    QCOMPARE(progress->value(), 0);
    QVERIFY(!Find<QPushButton>(form.window, "StartButton")->isEnabled());
}

namespace {

// Answers the question the window asks on closing, once it shows.
void AnswerCloseQuestion(const QString& answer) {
    // A zero-delay timer runs inside the event loop of the modal question, so it must be set up
    // before close() opens the question.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box && box->objectName() == "CloseQuestion");
        for (QAbstractButton* button : box->buttons()) {
            // The answer is matched by the button's exact text.
            if (button->text() == answer) button->click();
        }
    });
}

}  // namespace

void ManyFilesWindowTest::ClosingDuringARunAsksAndNeverWaits() {
    QTemporaryDir dir;
    MakeFiles(dir, "folder", 50);
    // As the main window opens it for a drop: it goes when it is closed.
    QPointer<ManyFilesWindow> window = new ManyFilesWindow;
    // With this attribute Qt deletes the window once it is closed, and the QPointer then becomes
    // null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->AddPaths({dir.filePath("folder")});
    Find<QPushButton>(*window, "StartButton")->click();

    AnswerCloseQuestion("Keep working");
    // "Keep working" turns the close down: the window stays, and the run goes on without being
    // cancelled.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible() && window->Run().Running() && !window->Run().Cancelled());

    AnswerCloseQuestion("Cancel and close");
    // "Cancel and close" lets close() return true right away, although the run has not yet ended.
    QVERIFY(window->close());
    // Closing came back at once: the files in work still run, and the window
    // goes only when they have ended.
    QVERIFY(window && !window->isVisible());
    QVERIFY(window->Run().Running() && window->Run().Cancelled());
    // Waits until the window has deleted itself, which happens only after the files in work have
    // ended.
    QTRY_VERIFY_WITH_TIMEOUT(!window, kRunTimeout);
}

void ManyFilesWindowTest::TheKeyboardStartsCancelsAndCloses() {
    QTemporaryDir dir;
    MakeFiles(dir, "folder", 50);
    ManyFilesForm form;
    form.window.AddPaths({dir.filePath("folder")});
    auto* table = Find<QTableView>(form.window, "FileTable");
    // Tab key navigation inside the table is off, so Tab leaves the table.
    QVERIFY(!table->tabKeyNavigation());
    // Return starts the run. Escape cancels it while it runs and closes the window after it ends.
    QTest::keyClick(table, Qt::Key_Return);
    QVERIFY(form.window.Run().Running());
    QTest::keyClick(table, Qt::Key_Escape);
    QVERIFY(form.window.Run().Cancelled());
    QVERIFY(form.WaitForTheEnd());
    QVERIFY(form.window.isVisible());
    QTest::keyClick(table, Qt::Key_Escape);
    QVERIFY(!form.window.isVisible());
}

void ManyFilesWindowTest::TheEndOfARunIsToldTheDesktop() {
    QTemporaryDir dir;
    MakeFiles(dir, "folder", 3);
    ManyFilesForm form;
    // Each emission of RunEnded carries a title and a body text, and the test expects exactly one
    // for the run.
    QSignalSpy ended(&form.window, &ManyFilesWindow::RunEnded);
    form.window.AddPaths({dir.filePath("folder")});
    form.Start();
    QVERIFY(form.WaitForTheEnd());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].toString(), "Tavlo: Finished");
    QCOMPARE(ended[0][1].toString(), form.Text("TotalLabel"));
    QVERIFY(form.Text("TotalLabel").contains("saving"));
}

namespace {

// Picks the folder in the dialog the window opens for it, once it shows.
void ChooseFolder(const QString& folder) {
    // As with the close question, the timer answers the folder dialog from inside its own modal
    // loop.
    QTimer::singleShot(0, [folder] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog && dialog->objectName() == "OutFolderDialog");
        // The chosen folder is selected and the dialog accepted, as if the user had picked it.
        dialog->selectFile(folder);
        static_cast<QDialog*>(dialog)->accept();
    });
}

}  // namespace

void ManyFilesWindowTest::KeptOriginalsStayAndTheResultsGoToTheFolderChosen() {
    QTemporaryDir dir, out;
    const QStringList paths = MakeFiles(dir, "folder", 4);
    const Bytes original = ReadBytes(paths[1]);
    {
        ManyFilesForm form;
        QVERIFY2(form.Text("NoticeLabel")
                     .startsWith("Smaller PNG files replace their originals; "
                                 "text, time and camera data go"),
                 qPrintable(form.Text("NoticeLabel")));
        auto* keep = Find<QComboBox>(form.window, "KeepOriginalsBox");
        // Moving to the second choice opens the folder dialog, which the queued ChooseFolder
        // answers.
        ChooseFolder(out.path());
        QTest::keyClick(keep, Qt::Key_Down);
        QCOMPARE(keep->currentIndex(), 1);
        QVERIFY2(form.Text("NoticeLabel")
                     .startsWith("Smaller PNG files are written into " + out.path() +
                                 "; the originals stay"),
                 qPrintable(form.Text("NoticeLabel")));
        // Results keep the added folder's name under the chosen folder, so picture01.png is
        // written to out/folder/picture01.png.
        form.window.AddPaths({dir.filePath("folder")});
        form.Start();
        QVERIFY(form.WaitForTheEnd());
        QCOMPARE(form.window.Run().CountIn(FileState::Done), size_t(4));
    }
    QCOMPARE(ReadBytes(paths[1]), original);
    QVERIFY(uint64_t(QFileInfo(out.filePath("folder/picture01.png")).size()) < original.size());
    // The choice is remembered, with its folder.
    ManyFilesForm next;
    QCOMPARE(Find<QComboBox>(next.window, "KeepOriginalsBox")->currentIndex(), 1);
    QVERIFY(next.Text("NoticeLabel").contains(out.path()));
}

void ManyFilesWindowTest::OriginalsThatSmallerFilesReplaceGoToTheTrash() {
    QTemporaryDir dir, data;
    // With XDG_DATA_HOME pointing into a temporary folder, the trash lives at its Trash folder,
    // under files and info.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QStringList paths = MakeFiles(dir, "folder", 2);
    const Bytes original = ReadBytes(paths[1]);
    {
        ManyFilesForm form;
        auto* keep = Find<QComboBox>(form.window, "KeepOriginalsBox");
        // End moves to the last choice, index 2.
        QTest::keyClick(keep, Qt::Key_End);
        QCOMPARE(keep->currentIndex(), 2);
        QVERIFY2(
            form.Text("NoticeLabel")
                .startsWith("Smaller PNG files replace their originals, which go to the trash"),
            qPrintable(form.Text("NoticeLabel")));
        // The first run takes only picture01.png.
        form.window.AddPaths({paths[1]});
        form.Start();
        QVERIFY(form.WaitForTheEnd());
        // A file as small as it gets stays, and so leaves nothing in the trash.
        WriteFile(dir, "folder/smallest.png", ReadBytes(paths[1]));
        // The second run adds picture00.png and the copy. picture01.png is already listed and
        // already done, so two files count as done.
        form.window.AddPaths({dir.filePath("folder")});
        form.Start();
        QVERIFY(form.WaitForTheEnd());
        QCOMPARE(form.window.Run().CountIn(FileState::Done), size_t(2));
        QCOMPARE(form.Cell("smallest.png", FileTableModel::StateColumn), "already smallest");
    }
    QVERIFY(ReadBytes(paths[1]).size() < original.size());
    const QDir trash(data.filePath("Trash"));
    QCOMPARE(ReadBytes(trash.filePath("files/picture01.png")), original);
    // The top of the trash holds no files, only its files and info folders.
    QCOMPARE(trash.entryList({"*"}, QDir::Files, QDir::Name), QStringList());
    // Only the two originals that were replaced went to the trash; smallest.png left nothing
    // there.
    QCOMPARE(QDir(trash.filePath("files")).entryList(QDir::Files, QDir::Name),
             QStringList({"picture00.png", "picture01.png"}));
    QFile info(trash.filePath("info/picture01.png.trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(info.readAll());
    // The info file starts with its section header and the absolute original path, followed by the
    // deletion date.
    QVERIFY2(text.startsWith("[Trash Info]\nPath=" + QFileInfo(paths[1]).absoluteFilePath() +
                             "\nDeletionDate="),
             qPrintable(text));
    // The choice is remembered.
    ManyFilesForm next;
    QCOMPARE(Find<QComboBox>(next.window, "KeepOriginalsBox")->currentIndex(), 2);
    qunsetenv("XDG_DATA_HOME");
}

void ManyFilesWindowTest::ARunAgainPassesOverWhatAnEarlierRunDid() {
    QTemporaryDir dir;
    MakeFiles(dir, "folder", 2);
    WriteFile(dir, "folder/logo.gif", TestGif(40, 30));
    // Each pass uses a new window on the same folder, so the second pass meets what the first one
    // wrote.
    for (int run = 0; run < 2; ++run) {
        ManyFilesForm form;
        form.window.AddPaths({dir.filePath("folder")});
        form.Start();
        QVERIFY(form.WaitForTheEnd());
        QCOMPARE(form.window.Run().CountIn(FileState::Failed), size_t(0));
        QCOMPARE(form.Cell("logo.gif", FileTableModel::StateColumn), "done");
        if (run == 0) continue;
        // The GIF file's PNG file, made by the first run, is no failure.
        QCOMPARE(form.Cell("logo.gif", FileTableModel::ReasonColumn), "logo.png is there already");
        QCOMPARE(form.Cell("logo.gif", FileTableModel::AfterColumn), "");
        // The probe shows whether this file system keeps extended attributes; where it does not,
        // the remaining checks are skipped.
        const QString probe = WriteFile(dir, "probe", {1});
        const bool recorded = WriteExtendedAttribute(probe.toStdString(), "user.tavlo-probe", "1");
        if (!recorded) QSKIP("no extended attributes here");
        QCOMPARE(form.Cell("picture01.png", FileTableModel::StateColumn), "already smallest");
        QCOMPARE(form.Cell("picture01.png", FileTableModel::ReasonColumn),
                 "an earlier run made it as small as this one can");
    }
}

void ManyFilesWindowTest::OneFileByTwoNamesIsOneRow() {
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "x.png", ShrinkablePng(5));
    // link.png is a symbolic link to x.png, so four spellings name the same file.
    QVERIFY(QFile::link(path, dir.filePath("link.png")));
    const QString here = QDir::currentPath();
    // Relative names are resolved against the current folder while AddPaths runs, and the folder
    // is restored right after.
    QDir::setCurrent(dir.path());
    ManyFilesForm form;
    form.window.AddPaths({"./x.png", path, dir.filePath("link.png"), "x.png"});
    QDir::setCurrent(here);
    QCOMPARE(form.window.Run().Rows().size(), size_t(1));
    QCOMPARE(form.Cell("x.png", FileTableModel::FolderColumn), ".");
}

void ManyFilesWindowTest::RowsAreRemovedAndFailedFilesTriedAgain() {
    QTemporaryDir dir;
    const QStringList paths = MakeFiles(dir, "folder", 3);
    const QString broken = WriteFile(dir, "folder/broken.png", DamagedPng());
    ManyFilesForm form;
    form.window.AddPaths({dir.filePath("folder")});
    // A file found through an added folder shows that folder's full path.
    QCOMPARE(form.Cell("broken.png", FileTableModel::FolderColumn), dir.filePath("folder"));
    form.Start();
    QVERIFY(form.WaitForTheEnd());
    QCOMPARE(form.Cell("broken.png", FileTableModel::StateColumn), "failed");

    // Mended, the failed file is tried again from its row's menu.
    WriteFile(dir, "folder/broken.png", ShrinkablePng(30));
    auto* table = Find<QTableView>(form.window, "FileTable");
    table->selectRow(form.ViewRow("broken.png"));
    // Emitting the signal opens the row's menu as a right click at the centre of the selected row
    // would.
    emit table->customContextMenuRequested(table->visualRect(table->currentIndex()).center());
    auto* menu = form.window.findChild<QMenu*>("RowMenu");
    QVERIFY(menu);
    QStringList actions;
    for (QAction* action : menu->actions()) actions << action->text();
    QCOMPARE(actions, QStringList({"Show in folder", "Try again", "Remove"}));
    // Action 1 is "Try again", the second entry in the list checked above.
    menu->actions()[1]->trigger();
    menu->close();
    // Trying again puts the row back to waiting, and the next Start takes it up.
    QCOMPARE(form.Cell("broken.png", FileTableModel::StateColumn), "waiting");
    form.Start();
    QVERIFY(form.WaitForTheEnd());
    QCOMPARE(form.Cell("broken.png", FileTableModel::StateColumn), "done");

    // Delete takes the selected rows off the list; their files stay.
    const Totals before = form.window.Run().FinishedTotals();
    table->selectRow(form.ViewRow("picture01.png"));
    QTest::keyClick(table, Qt::Key_Delete);
    // Four rows before the removal, three after.
    QCOMPARE(form.window.Run().Rows().size(), size_t(3));
    QCOMPARE(form.window.windowTitle(), "Tavlo — 3 files");
    QVERIFY(QFile::exists(paths[1]));
    // A removed row that was done no longer counts in the totals.
    QVERIFY(form.window.Run().FinishedTotals().Before < before.Before);
}

void ManyFilesWindowTest::AnotherChoiceAfterARunLetsItRunAgain() {
    QTemporaryDir dir;
    WriteFile(dir, "a.gif", TestGif(40, 30));
    ManyFilesForm form;
    auto* makePngs = Find<QCheckBox>(form.window, "MakePngsCheck");
    makePngs->setChecked(false);
    form.window.AddPaths({dir.path()});
    form.Start();
    QVERIFY(form.WaitForTheEnd());
    QCOMPARE(form.Cell("a.gif", FileTableModel::StateColumn), "skipped");
    auto* start = Find<QPushButton>(form.window, "StartButton");
    QVERIFY(!start->isEnabled());
    makePngs->setChecked(true);
    QVERIFY(start->isEnabled());
    form.Start();
    QVERIFY(form.WaitForTheEnd());
    QCOMPARE(form.Cell("a.gif", FileTableModel::StateColumn), "done");
    QVERIFY(QFileInfo::exists(dir.filePath("a.png")));
}

void ManyFilesWindowTest::TheHelpSaysHowNautilusGetsTheScript() {
    ManyFilesForm form;
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->text();
        box->accept();
    });
    Find<QPushButton>(form.window, "HelpButton")->click();
    QVERIFY2(shown.contains("ln -s \"/usr/share/tavlo/nautilus-scripts/Make smaller with Tavlo\" "
                            "~/.local/share/nautilus/scripts/"),
             qPrintable(shown));
}

void ManyFilesWindowTest::AClickOnAHeaderSortsByItsColumn() {
    QTemporaryDir dir;
    // Sizes whose text sorts otherwise than their numbers: 9xx before 1,xxx.
    WriteFile(dir, "small.png", ShrinkablePng(4));
    WriteFile(dir, "large.png", PatternPng(8, 2, {}, 64, 64));
    WriteFile(dir, "middle.png", ShrinkablePng(40));
    ManyFilesForm form;
    form.window.AddPaths(
        {dir.filePath("small.png"), dir.filePath("large.png"), dir.filePath("middle.png")});
    // Until a header is clicked, the rows keep the order the files came in.
    QCOMPARE(form.ViewRow("large.png"), 1);
    form.Start();
    QVERIFY(form.WaitForTheEnd());
    auto* table = Find<QTableView>(form.window, "FileTable");
    const auto namesInView = [&] {
        QStringList names;
        for (int row = 0; row < form.model().rowCount(); ++row)
            names << form.model().index(row, FileTableModel::FileColumn).data().toString();
        return names;
    };
    // Sorting by Before compares the sizes as numbers, not as text.
    table->sortByColumn(FileTableModel::BeforeColumn, Qt::AscendingOrder);
    QCOMPARE(namesInView(), QStringList({"small.png", "middle.png", "large.png"}));
    // In descending name order, s comes before m and m before l.
    table->sortByColumn(FileTableModel::FileColumn, Qt::DescendingOrder);
    QCOMPARE(namesInView(), QStringList({"small.png", "middle.png", "large.png"}));
    // What a row's menu acts on is the file shown in it.
    table->sortByColumn(FileTableModel::BeforeColumn, Qt::DescendingOrder);
    table->selectRow(0);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(namesInView(), QStringList({"middle.png", "small.png"}));
}

void ManyFilesWindowTest::ScreenshotsDuringAndAfterARun() {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("photos/2025");
    for (uint32_t i = 0; i < 12; ++i) {
        // Every third picture gets another colour type, and the sizes grow with i: 96 by 64 at i =
        // 0 up to 360 by 240 at i = 11.
        const uint8_t colourType = i % 3 == 0 ? 6 : 2;
        // Odd-numbered shots go into the 2025 sub folder.
        const QString name = QString("photos/%1shot-%2.png").arg(i % 2 ? "2025/" : "").arg(i);
        WriteFile(dir, name, PatternPng(8, colourType, {}, 96 + 24 * i, 64 + 16 * i));
    }
    // A broken file, a GIF file and a BMP file add a failure and two conversions to the
    // screenshots.
    WriteFile(dir, "photos/broken.png", DamagedPng());
    WriteFile(dir, "photos/logo.gif", TestGif(120, 80));
    WriteFile(dir, "photos/scan.bmp", TestBmp(160, 120));
    ManyFilesForm form;
    // Index 1 is one step above the quickest effort that the form sets.
    Find<QComboBox>(form.window, "EffortBox")->setCurrentIndex(1);
    form.window.AddPaths({dir.filePath("photos")});
    form.Start();
    // The window stays responsive: it shows files finishing while others run.
    QVERIFY(QTest::qWaitFor([&] { return form.window.Run().CountIn(FileState::Done) >= 4; },
                            kRunTimeout));
    form.Shoot("many_files_running.png");
    QVERIFY(form.WaitForTheEnd());
    // A file Tavlo made already is as small as it gets.
    QVERIFY(QFile::copy(dir.filePath("photos/shot-0.png"), dir.filePath("again.png")));
    QVERIFY(DropPaths(form.window, {dir.filePath("again.png")}));
    form.Start();
    QVERIFY(form.WaitForTheEnd());
    QCOMPARE(form.Cell("again.png", FileTableModel::StateColumn), "already smallest");
    form.Shoot("many_files_done.png");
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ManyFilesWindowTest)
#include "many_files_window_test.moc"
