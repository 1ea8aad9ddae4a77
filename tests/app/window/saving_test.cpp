// Saving, the size report, the file dialog's settings and the settings file.
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "app/window/file_dialog.h"
#include "app/window/path_abbreviation.h"
#include "app/window/settings_file.h"
#include "app/window/size_report.h"
#include "platform/path.h"
#include "window_test_support.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

QString LabelText(QWidget& form, const char* name) {
    return Find<QLabel>(form, name)->text();
}

QColor IndicatorColourOf(QWidget& form) {
    return Find<QFrame>(form, "SizeIndicator")->palette().color(QPalette::Window);
}

int64_t SizeOf(const QString& path) {
    return int64_t(QFileInfo(path).size());
}

// A settings file beside the test program, removed again when the test ends.
class SettingsBesideProgram {
  public:
    explicit SettingsBesideProgram(const QByteArray& content) {
        QFile file(Path());
        if (file.open(QIODevice::WriteOnly)) file.write(content);
    }
    ~SettingsBesideProgram() { QFile::remove(Path()); }
    static QString Path() { return QCoreApplication::applicationDirPath() + "/tavlo.ini"; }
};

}  // namespace

class SavingTest : public QObject {
    Q_OBJECT

  private slots:
    void NewSizeLineAndIndicator_data();
    void NewSizeLineAndIndicator();
    void SaveMakesTheWrittenFileTheReference();
    void SaveAsWritesElsewhereButSaveKeepsItsFile();
    void SaveAsksBeforeReplacingAnotherFile_data();
    void SaveAsksBeforeReplacingAnotherFile();
    void DialogsGetTheirSettingsAndCancelChangesNothing();
    void SettingsFileIsReadBesideTheProgram();
    void SettingsFileReader_data();
    void SettingsFileReader();
    void FailedSaveIsReportedAndChangesNothing();
    void NothingIsWrittenOrMeasuredWithoutAPicture();
};

void SavingTest::NewSizeLineAndIndicator_data() {
    QTest::addColumn<qint64>("newSize");
    QTest::addColumn<qint64>("originalSize");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QColor>("colour");
    const QColor green(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0);
    QTest::newRow("smaller") << 990LL << 1000LL << "New file size: 990 bytes, 99%" << green;
    QTest::newRow("same") << 1000LL << 1000LL << "New file size: 1000 bytes, 100%" << yellow;
    QTest::newRow("a little larger")
        << 1009LL << 1000LL << "New file size: 1009 bytes, 100%" << yellow;
    QTest::newRow("larger") << 1010LL << 1000LL << "New file size: 1010 bytes, 101%" << red;
    QTest::newRow("truncated") << 2LL << 3LL << "New file size: 2 bytes, 66%" << green;
    QTest::newRow("past 32 bits") << 30000000LL << 20000000LL
                                  << "New file size: 30000000 bytes, 150%" << red;
    QTest::newRow("no original") << 5LL << 0LL << "New file size: 5 bytes" << QColor();
}

void SavingTest::NewSizeLineAndIndicator() {
    QFETCH(qint64, newSize);
    QFETCH(qint64, originalSize);
    QFETCH(QString, line);
    QFETCH(QColor, colour);
    std::optional<int64_t> percentage = SizePercentage(newSize, originalSize);
    QCOMPARE(NewSizeText(newSize, percentage), line);
    QCOMPARE(percentage.has_value(), colour.isValid());
    if (percentage) QCOMPARE(IndicatorColour(*percentage), colour);
}

void SavingTest::SaveMakesTheWrittenFileTheReference() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    QString path =
        WriteFile(dir, "image.png", TestPng({"IHDR", "PLTE", "tEXt", "IDAT", "IEND"}, 30, 20));
    auto form = MakeForm(dialogs, {path});
    QColor panelColour = IndicatorColourOf(*form);
    Find<QPushButton>(*form, "TestButton")->click();
    QVERIFY(IndicatorColourOf(*form) != panelColour);
    QCOMPARE(LabelText(*form, "NewSizeLabel").left(15), QString("New file size: "));
    int64_t tested = form->NewSize();

    Find<QPushButton>(*form, "SaveButton")->click();
    QCOMPARE(SizeOf(path), tested);  // the test measured exactly what a save writes
    QCOMPARE(LabelText(*form, "OriginalSizeLabel"),
             QString("Original file size: %1 bytes").arg(tested));
    QCOMPARE(LabelText(*form, "NewSizeLabel"),
             QString("New file size: %1 bytes, 100%").arg(tested));
    QCOMPARE(IndicatorColourOf(*form), QColor(255, 255, 0));
    QCOMPARE(form->CurrentFileName(), path);
    QVERIFY(dialogs.Messages.empty());
}

void SavingTest::SaveAsWritesElsewhereButSaveKeepsItsFile() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs, {WriteFile(dir, "image.gif", TestGif(5, 4))});
    QString target = dir.filePath("image.png");
    QCOMPARE(form->CurrentFileName(), target);

    dialogs.NextFileChoice = dir.filePath("copy.png");
    Find<QPushButton>(*form, "SaveAsButton")->click();
    QVERIFY(QFile::exists(dir.filePath("copy.png")));
    QVERIFY(!QFile::exists(target));
    QCOMPARE(dialogs.FileDialogRuns.back().FileName, target);
    QCOMPARE(LabelText(*form, "FileLabel"), "File: " + AbbreviatePath(target));
    QCOMPARE(form->OriginalSize(), SizeOf(dir.filePath("copy.png")));

    Find<QPushButton>(*form, "SaveButton")->click();
    QVERIFY(QFile::exists(target));
    QCOMPARE(form->CurrentFileName(), target);
}

void SavingTest::SaveAsksBeforeReplacingAnotherFile_data() {
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("pngExists");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    QTest::newRow("the opened PNG file") << "x.png" << true << false << false << true;
    QTest::newRow("GIF, no PNG beside it") << "x.gif" << false << false << false << true;
    QTest::newRow("GIF, PNG beside it, no") << "x.gif" << true << false << true << false;
    QTest::newRow("GIF, PNG beside it, yes") << "x.gif" << true << true << true << true;
    QTest::newRow("BMP, PNG beside it, no") << "x.bmp" << true << false << true << false;
    QTest::newRow("no extension, PNG beside it, no") << "x" << true << false << true << false;
}

void SavingTest::SaveAsksBeforeReplacingAnotherFile() {
    QFETCH(QString, opened);
    QFETCH(bool, pngExists);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    QTemporaryDir dir;
    FakeDialogs dialogs;
    dialogs.AnswerYes = answerYes;
    Bytes unrelated = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    Bytes content = opened.endsWith(".gif")   ? TestGif(5, 4)
                    : opened.endsWith(".bmp") ? TestBmp(5, 4)
                                              : TestPng({"IHDR", "PLTE", "tEXt", "IDAT", "IEND"});
    QString png = dir.filePath("x.png");
    if (pngExists && !opened.endsWith(".png")) WriteFile(dir, "x.png", unrelated);
    auto form = MakeForm(dialogs, {WriteFile(dir, opened, content)});
    QCOMPARE(form->CurrentFileName(), png);
    int64_t before = SizeOf(png);

    Find<QPushButton>(*form, "SaveButton")->click();
    QCOMPARE(dialogs.Questions.size(), size_t(asked ? 1 : 0));
    if (asked) {
        QCOMPARE(dialogs.Questions[0].Title, QString("Tavlo"));
        QCOMPARE(dialogs.Questions[0].Text, "File " + png + " already exists. Replace it?");
        QCOMPARE(dialogs.Questions[0].Owner, form.get());
    }
    QCOMPARE(form->OriginalSize() == SizeOf(png), written);
    QCOMPARE(SizeOf(png) != before || opened.endsWith(".png"), written);
    // A file written once, or opened, is the user's: the next Save does not ask again.
    dialogs.Questions.clear();
    if (written) {
        Find<QPushButton>(*form, "SaveButton")->click();
        QVERIFY(dialogs.Questions.empty());
    }
}

void SavingTest::DialogsGetTheirSettingsAndCancelChangesNothing() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    QString first = WriteFile(dir, "first.png", TestPng({"IHDR", "PLTE", "IDAT", "IEND"}));
    QString second = WriteFile(dir, "second.bmp", TestBmp(3, 3));
    auto form = MakeForm(dialogs, {first});

    Find<QPushButton>(*form, "OpenButton")->click();    // cancelled
    Find<QPushButton>(*form, "SaveAsButton")->click();  // cancelled
    QCOMPARE(dialogs.FileDialogRuns.size(), size_t(2));
    const FileDialogRequest& open = dialogs.FileDialogRuns[0];
    QCOMPARE(open.DialogMode, FileDialogRequest::Mode::Open);
    QCOMPARE(open.FileName, first);
    QCOMPARE(open.StartDirectory, QString());  // no settings file: the platform chooses
    QCOMPARE(open.DefaultSuffix, QString("png"));
    QCOMPARE(
        open.NameFilters,
        QStringList({"All supported image formats (*.png *.gif *.bmp)",
                     "Single frame GIF (*.gif) (*.gif)", "Portable Net Graphics (*.png) (*.png)",
                     "Windows bitmap (*.bmp) (*.bmp)", "All files (*.*) (*)"}));
    QCOMPARE(dialogs.FileDialogRuns[1].DialogMode, FileDialogRequest::Mode::Save);
    QCOMPARE(form->CurrentFileName(), first);
    QCOMPARE(ImageChunks(*form), QStringList({"IHDR", "PLTE", "IDAT", "IEND"}));

    dialogs.NextFileChoice = second;
    Find<QPushButton>(*form, "OpenButton")->click();
    QCOMPARE(form->CurrentFileName(), dir.filePath("second.png"));
    QCOMPARE(LabelText(*form, "PropertiesLabel"), QString("Properties: 3x3x24b"));
}

void SavingTest::SettingsFileIsReadBesideTheProgram() {
    SettingsBesideProgram settings(
        "[Other]\nInitialDir=/wrong\n[Settings]\nInitialDir=/pictures/start\n");
    QTemporaryDir elsewhere;
    QString previous = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    QDir::setCurrent(previous);
    QCOMPARE(form->InitialDir(), QString("/pictures/start"));
    Find<QPushButton>(*form, "OpenButton")->click();
    QCOMPARE(dialogs.FileDialogRuns.back().StartDirectory, QString("/pictures/start"));
    QVERIFY(!QFile::exists(elsewhere.filePath("tavlo.ini")));
}

void SavingTest::SettingsFileReader_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("want");
    QTest::newRow("plain") << QByteArray("[Settings]\nInitialDir=D:\\Pictures\n") << "D:\\Pictures";
    QTest::newRow("any case, blanks, CR LF")
        << QByteArray("[ settings ]\r\n  initialdir = /a b \r\n") << "/a b";
    QTest::newRow("other section") << QByteArray("[Other]\nInitialDir=/x\n") << "fallback";
    QTest::newRow("key before any section")
        << QByteArray("InitialDir=/x\n[Settings]\n") << "fallback";
    QTest::newRow("first of two") << QByteArray("[Settings]\nInitialDir=/1\nInitialDir=/2\n")
                                  << "/1";
    QTest::newRow("empty value") << QByteArray("[Settings]\nInitialDir=\n") << "";
    QTest::newRow("not a settings file") << QByteArray("\x89PNG\r\n\x1a\n") << "fallback";
}

void SavingTest::SettingsFileReader() {
    QFETCH(QByteArray, content);
    QFETCH(QString, want);
    QTemporaryDir dir;
    QString path = WriteFile(dir, "tavlo.ini", Bytes(content.begin(), content.end()));
    QCOMPARE(QString::fromStdString(
                 ReadIniString(path.toStdString(), "Settings", "InitialDir", "fallback")),
             want);
    QCOMPARE(ReadIniString(dir.filePath("none.ini").toStdString(), "Settings", "InitialDir", "x"),
             std::string("x"));
}

void SavingTest::FailedSaveIsReportedAndChangesNothing() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    QString path = WriteFile(dir, "image.png", TestPng({"IHDR", "PLTE", "IDAT", "IEND"}));
    auto form = MakeForm(dialogs, {path});
    Find<QPushButton>(*form, "TestButton")->click();
    QStringList labels = {LabelText(*form, "FileLabel"), LabelText(*form, "OriginalSizeLabel"),
                          LabelText(*form, "NewSizeLabel")};
    QColor colour = IndicatorColourOf(*form);

    QDir(dir.path()).mkdir("folder");
    for (QString target : {dir.filePath("missing/copy.png"), dir.filePath("folder")}) {
        dialogs.NextFileChoice = target;
        Find<QPushButton>(*form, "SaveAsButton")->click();
        QCOMPARE(dialogs.Messages.back().Text, "File " + target + " could not be saved.");
        QCOMPARE(dialogs.Messages.back().Title, QString("Tavlo"));
        QCOMPARE(dialogs.Messages.back().Icon, MessageIcon::Error);
    }
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
    QCOMPARE(QStringList({LabelText(*form, "FileLabel"), LabelText(*form, "OriginalSizeLabel"),
                          LabelText(*form, "NewSizeLabel")}),
             labels);
    QCOMPARE(IndicatorColourOf(*form), colour);
}

void SavingTest::NothingIsWrittenOrMeasuredWithoutAPicture() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    QString path = dir.filePath("empty.png");
    form->SaveImage(path);
    form->TestSize();
    form->Optimize();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(LabelText(*form, "NewSizeLabel"), QString());
    QVERIFY(dialogs.Messages.empty());
}

QTEST_MAIN(SavingTest)
#include "saving_test.moc"
