// Saving, the size report, the file dialog's settings and the settings file.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/window/file_dialog.h"
#include "app/window/path_abbreviation.h"
#include "app/window/settings_file.h"
#include "app/window/size_report.h"
#include "platform/path.h"
#include "png/png_file_builder.h"
#include "window_test_support.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

// Shorthand for reading a named label's text.
QString LabelText(QWidget& form, const char* name) {
    return Find<QLabel>(form, name)->text();
}

// The indicator's colour is read from its palette's Window role.
QColor IndicatorColourOf(QWidget& form) {
    return Find<QFrame>(form, "SizeIndicator")->palette().color(QPalette::Window);
}

// QFileInfo gives 0 for a missing file, so a missing file and an empty one both count as size 0.
int64_t SizeOf(const QString& path) {
    return int64_t(QFileInfo(path).size());
}

QLineEdit* Get(QWidget& form, const char* name) {
    return Find<QLineEdit>(form, name);
}

// Gives an empty array for a file that cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ContentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The chunk names in file order, for comparing the order that a save wrote.
QStringList ChunkNamesOf(const QString& path) {
    QByteArray bytes = ContentOf(path);
    QStringList names;
    for (const RawChunk& chunk : SplitChunks(Bytes(bytes.begin(), bytes.end())))
        names << QString::fromStdString(chunk.Name);
    return names;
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

// There is no init or cleanup here; each test creates its own directory, dialogs and window.
class SavingTest : public QObject {
    Q_OBJECT

  private slots:
    void NewSizeLineAndIndicator_data();
    void NewSizeLineAndIndicator();
    void SaveMakesTheWrittenFileTheReference();
    void SaveAsWritesElsewhereButSaveKeepsItsFile();
    void SaveAsksBeforeChangingThePicture_data();
    void SaveAsksBeforeChangingThePicture();
    void SaveAsksBeforeTheFileGrows();
    void SaveKeepsTheChunksPngWantsBeforeThePalette_data();
    void SaveKeepsTheChunksPngWantsBeforeThePalette();
    void OpeningAnotherFileForgetsTheIndicatorColour();
    void SaveAsksBeforeReplacingAnotherFile_data();
    void SaveAsksBeforeReplacingAnotherFile();
    void DialogsGetTheirSettingsAndCancelChangesNothing();
    void SettingsFileIsReadBesideTheProgram();
    void SettingsFileReader_data();
    void SettingsFileReader();
    void FailedSaveIsReportedAndChangesNothing();
    void FailedSaveNamesTheReason_data();
    void FailedSaveNamesTheReason();
    void NothingIsWrittenOrMeasuredWithoutAPicture();
};

// The percentage is truncated: 990/1000 gives 99%, 2/3 gives 66%, and 1595529/1603227 (0.9952)
// gives 99%. The colour compares the raw sizes: 1009 over 1000 still reads 100% but is red, as is
// 1595529 over 1587911 (1.0048). At 30000000 × 100 the product is three billion, beyond a signed
// 32-bit int. Without an original there is no percentage and no colour.
void SavingTest::NewSizeLineAndIndicator_data() {
    QTest::addColumn<qint64>("newSize");
    QTest::addColumn<qint64>("originalSize");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QColor>("colour");
    const QColor green(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0);
    QTest::newRow("smaller") << 990LL << 1000LL << "New file size: 990 bytes, 99%" << green;
    QTest::newRow("same") << 1000LL << 1000LL << "New file size: 1000 bytes, 100%" << yellow;
    QTest::newRow("a little larger")
        << 1009LL << 1000LL << "New file size: 1009 bytes, 100%" << red;
    QTest::newRow("a little smaller")
        << 1595529LL << 1603227LL << "New file size: 1595529 bytes, 99%" << green;
    QTest::newRow("0.48% larger") << 1595529LL << 1587911LL << "New file size: 1595529 bytes, 100%"
                                  << red;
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
    // A missing percentage and an invalid colour go together. The colour is only compared when
    // there is a percentage.
    QCOMPARE(percentage.has_value(), colour.isValid());
    if (percentage) QCOMPARE(IndicatorColour(newSize, originalSize), colour);
}

void SavingTest::SaveMakesTheWrittenFileTheReference() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    QString path =
        WriteFile(dir, "image.png", TestPng({"IHDR", "PLTE", "tEXt", "IDAT", "IEND"}, 30, 20));
    auto form = MakeForm(dialogs, {path});
    // The indicator's colour before any measurement, to check that Test changes it.
    QColor panelColour = IndicatorColourOf(*form);
    Find<QPushButton>(*form, "TestButton")->click();
    QVERIFY(IndicatorColourOf(*form) != panelColour);
    QCOMPARE(LabelText(*form, "NewSizeLabel").left(15), QString("New file size: "));
    int64_t tested = form->NewSize();

    Find<QPushButton>(*form, "SaveButton")->click();
    QCOMPARE(SizeOf(path), tested);  // the test measured exactly what a save writes
    // The written file becomes the new original, so the report reads 100% and the indicator turns
    // yellow.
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
    // For a GIF, the file to save is image.png in the same directory.
    QCOMPARE(form->CurrentFileName(), target);

    const QString gif = dir.filePath("image.gif");
    // Save As writes copy.png, and image.png must still not exist afterwards.
    dialogs.NextFileChoice = dir.filePath("copy.png");
    Find<QPushButton>(*form, "SaveAsButton")->click();
    QVERIFY(QFile::exists(dir.filePath("copy.png")));
    QVERIFY(!QFile::exists(target));
    // The save dialog was offered image.png as its file name.
    QCOMPARE(dialogs.FileDialogRuns.back().FileName, target);
    // The figures stay about the file the label names; the new size is the copy's.
    QCOMPARE(LabelText(*form, "FileLabel"), "File: " + AbbreviatePath(gif));
    QCOMPARE(form->OriginalSize(), SizeOf(gif));
    QCOMPARE(form->NewSize(), SizeOf(dir.filePath("copy.png")));

    // Save writes the PNG file beside the GIF file, which stays the original.
    Find<QPushButton>(*form, "SaveButton")->click();
    QVERIFY(QFile::exists(target));
    QCOMPARE(form->CurrentFileName(), target);
    QCOMPARE(LabelText(*form, "FileLabel"), "File: " + AbbreviatePath(gif));
    QCOMPARE(LabelText(*form, "OriginalSizeLabel"),
             QString("Original file size: %1 bytes").arg(SizeOf(gif)));
    QCOMPARE(form->NewSize(), SizeOf(target));
    // image.png did not exist before, so nothing asked to replace it.
    QVERIFY(dialogs.Questions.empty());
}

void SavingTest::SaveAsksBeforeChangingThePicture_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("colourType");
    // gAMA stores gamma × 100000, so 100000 is a gamma of 1.0.
    QTest::addColumn<int>("gamma");  // 0: no gAMA chunk
    QTest::addColumn<bool>("optimizeFirst");
    QTest::addColumn<QString>("loss");  // empty: nothing is asked
    const QString bits = "keeps only 8 of its 16 bits per sample";
    const QString gamma = "changes its colours by its gamma value";
    QTest::newRow("16-bit grey") << 16 << 0 << 0 << false << bits;
    QTest::newRow("16-bit colour, optimized") << 16 << 2 << 0 << true << bits;
    QTest::newRow("gamma 1.0") << 8 << 2 << 100000 << false << gamma;
    QTest::newRow("gamma 1.0, optimized") << 8 << 2 << 100000 << true << gamma;
    QTest::newRow("8-bit without gamma") << 8 << 2 << 0 << true << QString();
}

void SavingTest::SaveAsksBeforeChangingThePicture() {
    QFETCH(int, depth);
    QFETCH(int, colourType);
    QFETCH(int, gamma);
    QFETCH(bool, optimizeFirst);
    QFETCH(QString, loss);
    QTemporaryDir dir;
    FakeDialogs dialogs;
    // A gamma of 0 means the file gets no gAMA chunk at all.
    std::optional<uint32_t> gammaValue;
    if (gamma) gammaValue = uint32_t(gamma);
    const QString path =
        WriteFile(dir, "image.png", PatternPng(uint8_t(depth), uint8_t(colourType), gammaValue));
    const QByteArray original = ContentOf(path);
    auto form = MakeForm(dialogs, {path});
    // Optimizing first shows that the question is still asked after an optimisation.
    if (optimizeFirst) Find<QPushButton>(*form, "OptimizeButton")->click();

    // Save and Save As at the same path each ask once. With the default answer, each declines and
    // leaves the file byte for byte as it was.
    for (const char* button : {"SaveButton", "SaveAsButton"}) {
        dialogs.NextFileChoice = path;
        Find<QPushButton>(*form, button)->click();
        // The row without a loss returns after the first button, with no question asked.
        if (loss.isEmpty()) {
            QVERIFY(dialogs.Questions.empty());
            return;
        }
        QCOMPARE(dialogs.Questions.size(), size_t(1));
        QCOMPARE(dialogs.Questions[0].Text,
                 "Saving " + path + " this way " + loss + ". Save anyway?");
        QCOMPARE(dialogs.Questions[0].Title, QString("Tavlo"));
        QCOMPARE(ContentOf(path), original);
        dialogs.Questions.clear();
    }
    // Once the user agreed, the file shows the picture the window holds.
    dialogs.AnswerYes = true;
    Find<QPushButton>(*form, "SaveButton")->click();
    QCOMPARE(dialogs.Questions.size(), size_t(1));
    QVERIFY(ContentOf(path) != original);
    // The properties line tells the depth of the file now written.
    const QByteArray header = ContentOf(path).mid(16, 13);
    // Samples per pixel, indexed by PNG colour type: 0 is grey with 1, 2 is RGB with 3, 3 is a
    // palette with 1, 4 is grey with alpha with 2, and 6 is RGBA with 4. For example, 16-bit grey
    // written with 8 bits gives 1 × 8, "16x8x8b", and 8-bit RGB gives 3 × 8, "24b".
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    QCOMPARE(LabelText(*form, "PropertiesLabel"),
             QString("Properties: 16x8x%1b").arg(channels[int(header[9])] * int(header[8])));
    dialogs.Questions.clear();
    // After the user has agreed once, the next Save does not ask again.
    Find<QPushButton>(*form, "SaveButton")->click();
    QVERIFY(dialogs.Questions.empty());
}

void SavingTest::SaveAsksBeforeTheFileGrows() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    const QString path = WriteFile(dir, "image.png", PatternPng(8, 2, {}, 64, 64));
    const QByteArray original = ContentOf(path);
    auto form = MakeForm(dialogs, {path});
    Get(*form, "LevelEdit")->setText("0");  // stored: larger than the deflated original
    Find<QPushButton>(*form, "TestButton")->click();
    const int64_t grown = form->NewSize();
    // The stored level-0 encoding is larger than the original, and the indicator turns red.
    QVERIFY(grown > original.size());
    QCOMPARE(IndicatorColourOf(*form), QColor(255, 0, 0));

    // With the default answer the question declines, and the file keeps its original content.
    Find<QPushButton>(*form, "SaveButton")->click();
    QCOMPARE(dialogs.Questions.size(), size_t(1));
    QCOMPARE(dialogs.Questions[0].Text, QString("%1 would grow from %2 to %3 bytes. Save anyway?")
                                            .arg(path)
                                            .arg(original.size())
                                            .arg(grown));
    QCOMPARE(ContentOf(path), original);

    // A new file has no size to grow from.
    dialogs.Questions.clear();
    dialogs.NextFileChoice = dir.filePath("copy.png");
    Find<QPushButton>(*form, "SaveAsButton")->click();
    QVERIFY(dialogs.Questions.empty());
    // The copy is exactly the size the Test measured.
    QCOMPARE(SizeOf(dir.filePath("copy.png")), grown);

    // With the answer yes, Save asks once and writes the grown file.
    dialogs.AnswerYes = true;
    Find<QPushButton>(*form, "SaveButton")->click();
    QCOMPARE(dialogs.Questions.size(), size_t(1));
    QCOMPARE(SizeOf(path), grown);
}

void SavingTest::SaveKeepsTheChunksPngWantsBeforeThePalette_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("saved");
    const QStringList plain = {"IHDR", "gAMA", "PLTE", "IDAT", "IEND"};
    QTest::newRow("gamma before the palette") << plain << plain;
    QTest::newRow("colour chunks before the palette")
        << QStringList{"IHDR", "sRGB", "gAMA", "sBIT", "PLTE", "IDAT", "IEND"}
        << QStringList{"IHDR", "sRGB", "gAMA", "sBIT", "PLTE", "IDAT", "IEND"};
    // tEXt is moved after PLTE, while gAMA stays before it. tRNS stays after PLTE.
    QTest::newRow("text first") << QStringList{"IHDR", "tEXt", "gAMA", "PLTE",
                                               "tRNS", "IDAT", "IEND"}
                                << QStringList{"IHDR", "gAMA", "PLTE", "tEXt",
                                               "tRNS", "IDAT", "IEND"};
}

void SavingTest::SaveKeepsTheChunksPngWantsBeforeThePalette() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, saved);
    std::vector<std::string> order;
    for (const QString& name : stored) order.push_back(name.toStdString());
    QTemporaryDir dir;
    FakeDialogs dialogs;
    const QString path = WriteFile(dir, "image.png", TestPng(order));
    auto form = MakeForm(dialogs, {path});
    // The window already lists the saved order when the file is opened, and the file that is
    // written matches it.
    QCOMPARE(ListedChunks(*form), saved);
    Find<QPushButton>(*form, "SaveButton")->click();
    QCOMPARE(ChunkNamesOf(path), saved);
}

void SavingTest::OpeningAnotherFileForgetsTheIndicatorColour() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    auto form =
        MakeForm(dialogs, {WriteFile(dir, "a.png", TestPng({"IHDR", "PLTE", "IDAT", "IEND"}))});
    const QColor panelColour = IndicatorColourOf(*form);
    Find<QPushButton>(*form, "TestButton")->click();
    QVERIFY(IndicatorColourOf(*form) != panelColour);
    dialogs.NextFileChoice = WriteFile(dir, "b.bmp", TestBmp(3, 3));
    Find<QPushButton>(*form, "OpenButton")->click();
    // Opening a file returns the indicator to the panel colour and clears the size line.
    QCOMPARE(IndicatorColourOf(*form), panelColour);
    QCOMPARE(LabelText(*form, "NewSizeLabel"), QString());
}

void SavingTest::SaveAsksBeforeReplacingAnotherFile_data() {
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("pngExists");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    // A question is asked only when some other file already sits at x.png. Answering no leaves
    // that file unwritten.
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
    // Bytes that are not a picture, used to occupy x.png with an unrelated file.
    Bytes unrelated = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    Bytes content = opened.endsWith(".gif")   ? TestGif(5, 4)
                    : opened.endsWith(".bmp") ? TestBmp(5, 4)
                                              : TestPng({"IHDR", "PLTE", "tEXt", "IDAT", "IEND"});
    QString png = dir.filePath("x.png");
    // The unrelated x.png is only written when the opened file is not x.png itself.
    if (pngExists && !opened.endsWith(".png")) WriteFile(dir, "x.png", unrelated);
    auto form = MakeForm(dialogs, {WriteFile(dir, opened, content)});
    // Whatever the opened format, the save target is x.png in the same directory.
    QCOMPARE(form->CurrentFileName(), png);
    int64_t before = SizeOf(png);

    Find<QPushButton>(*form, "SaveButton")->click();
    QCOMPARE(dialogs.Questions.size(), size_t(asked ? 1 : 0));
    if (asked) {
        QCOMPARE(dialogs.Questions[0].Title, QString("Tavlo"));
        QCOMPARE(dialogs.Questions[0].Text, "File " + png + " already exists. Replace it?");
        // The question's owner is the form's window.
        QCOMPARE(dialogs.Questions[0].Owner, form.get());
    }
    // Only the opened PNG file itself becomes the reference; a GIF or BMP
    // file stays the original the new file is measured against.
    QCOMPARE(form->OriginalSize(), SizeOf(dir.filePath(opened)));
    // The new size equals x.png's size only when the save wrote x.png.
    QCOMPARE(form->NewSize() == SizeOf(png), written);
    // For a GIF or BMP, a write shows as a change in x.png's size. The opened PNG is always
    // written.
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

    // No NextFileChoice is set, so both dialogs end without a file.
    Find<QPushButton>(*form, "OpenButton")->click();    // cancelled
    Find<QPushButton>(*form, "SaveAsButton")->click();  // cancelled
    QCOMPARE(dialogs.FileDialogRuns.size(), size_t(2));
    const FileDialogRequest& open = dialogs.FileDialogRuns[0];
    QCOMPARE(open.DialogMode, FileDialogRequest::Mode::Open);
    QCOMPARE(open.FileName, first);
    QCOMPARE(open.StartDirectory, QString());  // no settings file: the platform chooses
    QCOMPARE(open.DefaultSuffix, QString("png"));
    // Each format's filter carries its pattern twice, and "All files" matches "*".
    QCOMPARE(
        open.NameFilters,
        QStringList({"All supported image formats (*.png *.gif *.bmp)",
                     "Single frame GIF (*.gif) (*.gif)", "Portable Net Graphics (*.png) (*.png)",
                     "Windows bitmap (*.bmp) (*.bmp)", "All files (*.*) (*)"}));
    QCOMPARE(dialogs.FileDialogRuns[1].DialogMode, FileDialogRequest::Mode::Save);
    // The cancelled dialogs left the file name and the chunks unchanged.
    QCOMPARE(form->CurrentFileName(), first);
    QCOMPARE(ImageChunks(*form), QStringList({"IHDR", "PLTE", "IDAT", "IEND"}));

    dialogs.NextFileChoice = second;
    Find<QPushButton>(*form, "OpenButton")->click();
    // Opening second.bmp makes second.png the save target.
    QCOMPARE(form->CurrentFileName(), dir.filePath("second.png"));
    QCOMPARE(LabelText(*form, "PropertiesLabel"), QString("Properties: 3x3x24b"));
}

void SavingTest::SettingsFileIsReadBesideTheProgram() {
    SettingsBesideProgram settings(
        "[Other]\nInitialDir=/wrong\n[Settings]\nInitialDir=/pictures/start\n");
    QTemporaryDir elsewhere;
    QString previous = QDir::currentPath();
    // Moving to an empty directory shows that the settings are found through the program's
    // directory, not the working directory.
    QDir::setCurrent(elsewhere.path());
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    // The working directory is restored before any check can return early.
    QDir::setCurrent(previous);
    // Only the [Settings] section counts; the same key under [Other] is ignored.
    QCOMPARE(form->InitialDir(), QString("/pictures/start"));
    Find<QPushButton>(*form, "OpenButton")->click();
    QCOMPARE(dialogs.FileDialogRuns.back().StartDirectory, QString("/pictures/start"));
    // Nothing was written into the working directory.
    QVERIFY(!QFile::exists(elsewhere.filePath("tavlo.ini")));
}

void SavingTest::SettingsFileReader_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("want");
    // Section and key names ignore case, blanks around names and values are trimmed, and CR LF
    // line ends are read. A key before any section, or under another section, gives the fallback.
    // Of two keys, the first wins. An empty value gives "", not the fallback. Binary content gives
    // the fallback.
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
    // A missing file gives the fallback.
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

    // A folder at the target path makes the second save fail.
    QDir(dir.path()).mkdir("folder");
    // One target has a missing parent folder, and the other is an existing folder.
    for (QString target : {dir.filePath("missing/copy.png"), dir.filePath("folder")}) {
        dialogs.NextFileChoice = target;
        Find<QPushButton>(*form, "SaveAsButton")->click();
        QVERIFY(dialogs.Messages.back().Text.startsWith("File " + target + " could not be saved."));
        QCOMPARE(dialogs.Messages.back().Title, QString("Tavlo"));
        QCOMPARE(dialogs.Messages.back().Icon, MessageIcon::Error);
    }
    // The failed save did not replace the folder.
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
    // After a failed save, the labels and the indicator colour stay as they were.
    QCOMPARE(QStringList({LabelText(*form, "FileLabel"), LabelText(*form, "OriginalSizeLabel"),
                          LabelText(*form, "NewSizeLabel")}),
             labels);
    QCOMPARE(IndicatorColourOf(*form), colour);
}

void SavingTest::FailedSaveNamesTheReason_data() {
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("reason");
    QTest::newRow("other hard links") << "hard link"
                                      << "has other hard links, which would keep the old content";
    QTest::newRow("no such folder") << "missing folder"
                                    << "(No such file or directory)";
}

void SavingTest::FailedSaveNamesTheReason() {
    QFETCH(QString, refusal);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    FakeDialogs dialogs;
    QString path = WriteFile(dir, "single.png", TestPng({"IHDR", "PLTE", "IDAT", "IEND"}));
    auto form = MakeForm(dialogs, {path});
    if (refusal == "hard link") {
        // link() returns 0 once the second name for the same file exists, and Save must then
        // refuse to write the file.
        QVERIFY(::link(QFile::encodeName(path), QFile::encodeName(dir.filePath("other"))) == 0);
        Find<QPushButton>(*form, "SaveButton")->click();
    } else {
        path = dir.filePath("missing/single.png");
        dialogs.NextFileChoice = path;
        Find<QPushButton>(*form, "SaveAsButton")->click();
    }
    QCOMPARE(dialogs.Messages.size(), size_t(1));
    const QString text = dialogs.Messages[0].Text;
    // The reason follows the fixed opening; for the missing folder it is the system's text in
    // parentheses.
    QVERIFY2(text.startsWith("File " + path + " could not be saved. "), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
}

void SavingTest::NothingIsWrittenOrMeasuredWithoutAPicture() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    QString path = dir.filePath("empty.png");
    // With no picture loaded, these three calls write no file, leave the size line empty and show
    // no message.
    form->SaveImage(path);
    form->TestSize();
    form->Optimize();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(LabelText(*form, "NewSizeLabel"), QString());
    QVERIFY(dialogs.Messages.empty());
}

QTEST_MAIN(SavingTest)
#include "saving_test.moc"
