// Opening PNG, GIF and BMP files: the labels, the chunk order, the view, the
// file that Save will write, and the failures that must change nothing.
#include <QFontInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "app/window/path_abbreviation.h"
#include "platform/canvas.h"
#include "png/png_image.h"
#include "window_test_support.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

QString LabelText(QWidget& form, const char* name) {
    return Find<QLabel>(form, name)->text();
}

// All four labels, the new-size label included, so a failed load can be shown to leave every one
// unchanged.
QStringList Labels(QWidget& form) {
    return {LabelText(form, "FileLabel"), LabelText(form, "PropertiesLabel"),
            LabelText(form, "OriginalSizeLabel"), LabelText(form, "NewSizeLabel")};
}

// Grabs the whole panel on each call and reads one pixel in the panel's own coordinates.
QRgb PanelPixel(QWidget& form, int x, int y) {
    return Find<QWidget>(form, "ImagePanel")->grab().toImage().pixel(x, y);
}

// Draws the IMGBACK tile resource at the origin of a 64 by 64 canvas, which covers every point
// tested on a 32 by 20 picture.
QRgb TilePixel(int x, int y) {
    PngImage tile;
    tile.LoadFromResource("IMGBACK");
    Canvas canvas(64, 64);
    tile.Draw(canvas, 0, 0);
    // The OR sets the alpha byte of the QRgb to full, so the value can be compared with a pixel of
    // the grabbed panel.
    return 0xFF000000 | canvas.Pixel(x, y);
}

}  // namespace

class OpeningTest : public QObject {
    Q_OBJECT

  private slots:
    void OpensFromTheCommandLine_data();
    void OpensFromTheCommandLine();
    void ImageDataMovesBeforeTheLastChunk_data();
    void ImageDataMovesBeforeTheLastChunk();
    void FailedLoadChangesNothing_data();
    void FailedLoadChangesNothing();
    void MissingCommandLineFileOpensAnEmptyWindow();
    void ViewDrawsOnlyAlphaOverTheTile_data();
    void ViewDrawsOnlyAlphaOverTheTile();
    void LongPathsAreAbbreviated_data();
    void LongPathsAreAbbreviated();
    void WindowFontIsTahomaWhenInstalled();
};

void OpeningTest::OpensFromTheCommandLine_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QString>("saveName");
    // Copies the helper bytes into a QByteArray for the data column; the test copies them back
    // before writing the file.
    auto bytes = [](const Bytes& b) {
        return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    };
    QTest::newRow("8-bit palette PNG")
        << "image.png" << bytes(TestPng({"IHDR", "PLTE", "IDAT", "IEND"}, 100, 50))
        << "Properties: 100x50x8b"
        << "image.png";
    // Colour type 6 is RGBA: 16 bits times 4 channels gives 64b.
    QTest::newRow("16-bit RGBA PNG")
        << "deep.png" << bytes(TestPng({"IHDR", "IDAT", "IEND"}, 2, 3, 16, 6))
        << "Properties: 2x3x64b"
        << "deep.png";
    // Colour type 0 is grey, one channel: 2 bits give 2b. The name has no extension, so ".png" is
    // appended for saving.
    QTest::newRow("2-bit grey PNG")
        << "grey" << bytes(TestPng({"IHDR", "IDAT", "IEND"}, 5, 1, 2, 0)) << "Properties: 5x1x2b"
        << "grey.png";
    // GIF and BMP are reported as 24b, and the save name swaps the extension for ".png".
    QTest::newRow("GIF") << "photo.gif" << bytes(TestGif(3, 2)) << "Properties: 3x2x24b"
                         << "photo.png";
    QTest::newRow("BMP, extension in capitals")
        << "picture.BMP" << bytes(TestBmp(4, 3)) << "Properties: 4x3x24b"
        << "picture.png";
    // Only the last extension counts: the file is read as a BMP, and only ".bmp" is replaced,
    // giving "picture.png.png".
    QTest::newRow("PNG named .png.bmp is a BMP")
        << "picture.png.bmp" << bytes(TestBmp(2, 2)) << "Properties: 2x2x24b"
        << "picture.png.png";
}

void OpeningTest::OpensFromTheCommandLine() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, properties);
    QFETCH(QString, saveName);
    QTemporaryDir dir;
    QString path = WriteFile(dir, name, Bytes(bytes.begin(), bytes.end()));
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs, {path});
    // On failure the first message's text is printed as the reason.
    QVERIFY2(dialogs.Messages.empty(),
             qPrintable(dialogs.Messages.empty() ? "" : dialogs.Messages[0].Text));
    QCOMPARE(LabelText(*form, "FileLabel"), "File: " + AbbreviatePath(path));
    QCOMPARE(LabelText(*form, "PropertiesLabel"), properties);
    QCOMPARE(LabelText(*form, "OriginalSizeLabel"),
             QString("Original file size: %1 bytes").arg(bytes.size()));
    QCOMPARE(LabelText(*form, "NewSizeLabel"), QString());
    // CurrentFileName is the path Save will write to, in the same folder as the opened file.
    QCOMPARE(form->CurrentFileName(), dir.filePath(saveName));
    QCOMPARE(Find<QWidget>(*form, "ImagePanel")->size(),
             QSize(int(form->Image().Width()), int(form->Image().Height())));
    QVERIFY(Find<QWidget>(*form, "SaveButton")->isEnabled());
    // The listed chunks match the image's own chunks, and IHDR comes first.
    QCOMPARE(ListedChunks(*form), ImageChunks(*form));
    QCOMPARE(ListedChunks(*form).first(), QString("IHDR"));
}

void OpeningTest::ImageDataMovesBeforeTheLastChunk_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("listed");
    // With IDAT already second to last nothing moves; with tEXt after IDAT, IDAT is moved just
    // before IEND, in the list and in the image alike.
    QTest::newRow("already second to last") << QStringList{"IHDR", "gAMA", "IDAT", "IEND"}
                                            << QStringList{"IHDR", "gAMA", "IDAT", "IEND"};
    QTest::newRow("text after the data") << QStringList{"IHDR", "IDAT", "tEXt", "IEND"}
                                         << QStringList{"IHDR", "tEXt", "IDAT", "IEND"};
}

void OpeningTest::ImageDataMovesBeforeTheLastChunk() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, listed);
    std::vector<std::string> order;
    for (const QString& name : stored) order.push_back(name.toStdString());
    QTemporaryDir dir;
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs, {WriteFile(dir, "a.png", TestPng(order, 2, 2, 8, 0))});
    QCOMPARE(ListedChunks(*form), listed);
    QCOMPARE(ImageChunks(*form), listed);
}

void OpeningTest::FailedLoadChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    auto bytes = [](const Bytes& b) {
        return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    };
    Bytes png = TestPng({"IHDR", "PLTE", "IDAT", "IEND"});
    // 12 bytes is the length, type and CRC of an IEND chunk, which has no data.
    Bytes cut(png.begin(), png.end() - 12);  // without the end chunk
    QTest::newRow("no extension") << "readme" << QByteArray("just text")
                                  << "PNG Error: Invalid header.";
    QTest::newRow("JPEG") << "photo.jpg" << QByteArray("\xFF\xD8\xFF\xE0")
                          << "PNG Error: Invalid header.";
    QTest::newRow("cut PNG") << "cut.png" << bytes(cut) << "PNG Error: Unexpected end of image.";
    // GIF and BMP files have no PNG error code; the message names the file (FILE below).
    QTest::newRow("PNG named .gif")
        << "picture.gif" << bytes(png) << "FILE is not a GIF image that Tavlo can read.";
    QTest::newRow("GIF without frames")
        << "empty.gif" << bytes(TestGif(3, 2, 0)) << "FILE is not a GIF image that Tavlo can read.";
    QTest::newRow("GIF with an empty frame")
        << "zero.GIF" << bytes(TestGif(0, 2)) << "FILE is not a GIF image that Tavlo can read.";
    QTest::newRow("damaged BMP") << "bad.bmp" << QByteArray("BM not really")
                                 << "FILE is not a BMP image that Tavlo can read.";
    QTest::newRow("text named .bmp")
        << "notes.bmp" << QByteArray("just text") << "FILE is not a BMP image that Tavlo can read.";
    QTest::newRow("BMP without pixels")
        << "none.Bmp" << bytes(TestBmp(0, 0)) << "FILE is not a BMP image that Tavlo can read.";
}

void OpeningTest::FailedLoadChangesNothing() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    FakeDialogs dialogs;
    QString good =
        WriteFile(dir, "good.png", TestPng({"IHDR", "PLTE", "tEXt", "IDAT", "IEND"}, 7, 5));
    auto form = MakeForm(dialogs, {good});
    // A non-empty new-size label, so a failed load that cleared it would be noticed.
    Find<QLabel>(*form, "NewSizeLabel")->setText("from a test");
    QStringList labels = Labels(*form);
    QStringList chunks = ListedChunks(*form);

    QString path = WriteFile(dir, name, Bytes(bytes.begin(), bytes.end()));
    // LoadImage is called directly here, and its error message is expected to have no owner,
    // unlike the command-line case below.
    form->LoadImage(path);
    QCOMPARE(dialogs.Messages.size(), size_t(1));
    // QString::replace changes message in place, putting the full path where FILE stands.
    QCOMPARE(dialogs.Messages[0].Text, message.replace("FILE", path));
    QCOMPARE(dialogs.Messages[0].Title, QString("Tavlo"));
    QCOMPARE(dialogs.Messages[0].Icon, MessageIcon::Error);
    QCOMPARE(dialogs.Messages[0].Owner, nullptr);
    QCOMPARE(Labels(*form), labels);
    QCOMPARE(ListedChunks(*form), chunks);
    QCOMPARE(ImageChunks(*form), chunks);
    QCOMPARE(form->CurrentFileName(), good);
    QCOMPARE(Find<QWidget>(*form, "ImagePanel")->size(), QSize(7, 5));
}

void OpeningTest::MissingCommandLineFileOpensAnEmptyWindow() {
    FakeDialogs dialogs;
    // A missing command-line file gives one message, with no icon and the window as owner, and
    // leaves an empty window with Save disabled.
    auto form = MakeForm(dialogs, {"/no/such/picture.png"});
    QCOMPARE(dialogs.Messages.size(), size_t(1));
    QCOMPARE(dialogs.Messages[0].Text, QString("File /no/such/picture.png not found."));
    QCOMPARE(dialogs.Messages[0].Icon, MessageIcon::None);
    QCOMPARE(dialogs.Messages[0].Owner, form.get());
    QVERIFY(!Find<QWidget>(*form, "SaveButton")->isEnabled());
    QCOMPARE(Labels(*form), QStringList({"", "", "", ""}));

    QTemporaryDir dir;
    FakeDialogs folderDialogs;
    // A folder given on the command line gets the same not-found message as a missing file.
    auto folderForm = MakeForm(folderDialogs, {dir.path()});
    QCOMPARE(folderDialogs.Messages.size(), size_t(1));
    QCOMPARE(folderDialogs.Messages[0].Text, "File " + dir.path() + " not found.");
}

void OpeningTest::ViewDrawsOnlyAlphaOverTheTile_data() {
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<int>("colourType");
    QTest::addColumn<bool>("showsTile");
    // Every pixel is 0: palette entry 0 (black, alpha 0 in the tRNS chunk) or transparent black.
    QTest::newRow("palette, no transparency")
        << QStringList{"IHDR", "PLTE", "IDAT", "IEND"} << 3 << false;
    QTest::newRow("palette, alpha per entry")
        << QStringList{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"} << 3 << true;
    // Colour type 6 with every pixel zero is fully transparent, so the tile shows through.
    QTest::newRow("RGBA, all transparent") << QStringList{"IHDR", "IDAT", "IEND"} << 6 << true;
}

void OpeningTest::ViewDrawsOnlyAlphaOverTheTile() {
    QFETCH(QStringList, chunks);
    QFETCH(int, colourType);
    QFETCH(bool, showsTile);
    std::vector<std::string> order;
    for (const QString& name : chunks) order.push_back(name.toStdString());
    QTemporaryDir dir;
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs,
                         {WriteFile(dir, "a.png", TestPng(order, 32, 20, 8, uint8_t(colourType)))});
    form->show();
    QCOMPARE(Find<QWidget>(*form, "ImagePanel")->size(), QSize(32, 20));
    auto* scroller = Find<QScrollArea>(*form, "ImageScroller");
    // A picture 32 wide fits in the view without a horizontal scroll bar.
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());
    // Two corners and one point inside are sampled.
    for (QPoint at : {QPoint(0, 0), QPoint(17, 3), QPoint(31, 19)}) {
        // Opaque palette black is drawn as black; a transparent pixel shows the tile at the same
        // position.
        QRgb want = showsTile ? TilePixel(at.x(), at.y()) : qRgb(0, 0, 0);
        QCOMPARE(PanelPixel(*form, at.x(), at.y()), want);
    }
}

void OpeningTest::LongPathsAreAbbreviated_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("want");
    QTest::newRow("short") << "/home/anna/pictures/cat.png"
                           << "/home/anna/pictures/cat.png";
    // Exactly 40 characters is kept whole.
    QTest::newRow("exactly 40") << "/home/anna/pictures/holiday/abcdefgh.png"
                                << "/home/anna/pictures/holiday/abcdefgh.png";
    // 46 characters: leading folders give way to "/..." until the result fits, here exactly 40.
    QTest::newRow("folders left out") << "/home/anna/pictures/holiday/2024/beach/cat.png"
                                      << "/.../pictures/holiday/2024/beach/cat.png";
    // 42 characters, and dropping the one folder leaves ".../" plus the name: 4 + 36 = 40.
    QTest::newRow("only the name") << "/home/" + QString(32, 'n') + ".png"
                                   << ".../" + QString(32, 'n') + ".png";
    // The name alone exceeds 40, so 37 of its characters plus "..." are kept: 40.
    QTest::newRow("name too long")
        << "/tmp/" + QString(50, 'x') + ".png" << QString(37, 'x') + "...";
}

void OpeningTest::LongPathsAreAbbreviated() {
    QFETCH(QString, path);
    QFETCH(QString, want);
    QCOMPARE(AbbreviatePath(path), want);
    // Every result, whichever rule applied, is at most 40 characters.
    QVERIFY(AbbreviatePath(path).size() <= 40);
}

void OpeningTest::WindowFontIsTahomaWhenInstalled() {
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    // Skipped when the font file is absent; otherwise the window's font must resolve to that
    // family.
    if (!QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) QSKIP("Tahoma is not installed");
    QCOMPARE(QFontInfo(form->font()).family(), QString("Tahoma"));
}

QTEST_MAIN(OpeningTest)
#include "opening_test.moc"
