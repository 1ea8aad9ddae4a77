// The encoding options: filters, level bar and edit, interlacing, "Auto",
// and the search for the smallest file.
#include "app/window/options.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <QtTest>
#include <functional>

#include "app/open/image_file.h"
#include "app/window/level_bar.h"
#include "app/window/level_edit.h"
#include "app/window/measured_size.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/filter_search.h"
#include "window_test_support.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

// The chunk order of the rich.png file that init writes for every test. After Optimize only IHDR,
// PLTE, tRNS, IDAT and IEND remain, so gAMA, tEXt and tIME are the chunks it drops.
const std::vector<std::string> kRichPng = {"IHDR", "gAMA", "PLTE", "tRNS",
                                           "tEXt", "IDAT", "tIME", "IEND"};

// Every text the label shows on screen, in order, repeats left out.
class PaintedTexts : public QObject {
  public:
    // Installing itself as the label's event filter puts every paint event of the label through
    // eventFilter first. The label must stay alive as long as this object reads label_.
    explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        // Texts are taken at paint time, so a text that is set and replaced before the next
        // repaint is never recorded. Repeated paints of the same text add no new entry.
        if (event->type() == QEvent::Paint && (Texts.isEmpty() || Texts.last() != label_->text())) {
            Texts << label_->text();
        }
        // Returning false lets the label go on to paint normally; the filter only watches.
        return false;
    }
    QStringList Texts;

  private:
    QLabel* label_;
};

// Sends a vertical wheel event straight to the widget's centre, bypassing the event queue. Here
// delta is the angle delta, where 120 is one notch.
void Wheel(QWidget* widget, int delta) {
    QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The y coordinate is fixed; only x decides the level the bar takes.
QPoint BarPoint(int x) {
    return QPoint(x, 10);
}

// Where a click on a check box hits its box, whatever the length of its caption.
const QPoint kOnTheBox(6, 8);

// Runs `step` whenever the event loop spins while the label shows a progress
// text, that is while an optimisation runs; during a search that blocks the
// window it never runs at all.
class DuringSearch : public QObject {
  public:
    // A zero-interval timer fires on each turn of the event loop that handles timers. So step_
    // only runs if the code under test spins the loop while the test is waiting inside a click.
    DuringSearch(QLabel* label, std::function<void()> step)
        : label_(label), step_(std::move(step)) {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Progress texts start with '[' (see ProgressTextShape). The size line and an empty
            // label do not, so Turns only counts turns made while an optimisation shows progress.
            if (!label_->text().startsWith('[')) return;
            ++Turns;
            step_();
        });
        timer_.start();
    }
    int Turns = 0;

  private:
    QLabel* label_;
    std::function<void()> step_;
    QTimer timer_;
};

// Counts the turns of the event loop while the wait cursor shows, that is
// while work runs beside the window; work that blocks the window gets none.
class WhileBusy : public QObject {
  public:
    // Uses the same zero-interval timer as DuringSearch, but gated on the application's override
    // cursor instead of on a label text.
    WhileBusy() {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (QApplication::overrideCursor()) ++Turns;
        });
        timer_.start();
    }
    int Turns = 0;

  private:
    QTimer timer_;
};

// The step of ProgressText(k) that a text is, or -1.
int ProgressStep(const QString& text) {
    // Checks steps 0 to kTrialCount inclusive and returns the first match. ProgressText(3) gives
    // 3, and the size line gives -1, so any later progress text compares greater than it.
    for (int k = 0; k <= kTrialCount; ++k) {
        if (text == ProgressText(k)) return k;
    }
    return -1;
}

// Large enough that the search and the final encoding take many turns of the
// event loop, with chunks of the kinds the optimisation drops and keeps.
Bytes LargeRichPng() {
    // Rebuilds a 900×700 pattern PNG chunk by chunk. tIME and then tRNS go straight after IHDR,
    // and tEXt goes just before IEND. That gives optimisation both chunks it drops and one it
    // keeps.
    PngFileBuilder builder;
    for (const RawChunk& chunk : SplitChunks(PatternPng(8, 2, {}, 900, 700))) {
        if (chunk.Name == "IEND") builder.Chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'});
        builder.Chunk(chunk.Name, chunk.Data);
        if (chunk.Name == "IHDR") builder.Chunk("tIME", {0x07, 0xEA, 1, 2, 3, 4, 5});
        if (chunk.Name == "IHDR") builder.Chunk("tRNS", {0, 1, 0, 2, 0, 3});
    }
    return builder.Build();
}

// What the window shows of a picture and its choices.
QStringList ShownState(MainForm& form) {
    // Label texts come first. Then, for each button, its name, caption, checked state and enabled
    // state. Then the level edit's text, the bar's level, the listed chunks and the image's
    // chunks. Two equal lists mean the window shows the same picture and choices.
    QStringList state;
    for (const char* name : {"FileLabel", "PropertiesLabel", "OriginalSizeLabel", "NewSizeLabel"})
        state << Find<QLabel>(form, name)->text();
    for (const char* name : {"UpCheck", "SubCheck", "AverageCheck", "PaethCheck", "AutoCheck",
                             "NoInterlaceRadio", "Adam7Radio", "OptimizeButton", "TestButton"}) {
        auto* button = Find<QAbstractButton>(form, name);
        state << QString("%1 %2 %3 %4")
                     .arg(name, button->text())
                     .arg(button->isChecked())
                     .arg(button->isEnabled());
    }
    state << Find<QLineEdit>(form, "LevelEdit")->text();
    state << QString::number(Find<LevelBar>(form, "LevelBar")->Level());
    return state << ListedChunks(form) << ImageChunks(form);
}

}  // namespace

// Qt Test runs init before, and cleanup after, each test function and each data row. Every test
// therefore starts from a fresh window holding rich.png, unless it replaces form_ itself.
class OptionsTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void ApplyOptionsCopiesTheControls_data();
    void ApplyOptionsCopiesTheControls();
    void LevelBarFollowsPressAndDragToBothEnds();
    void LevelEditTakesOnlyDigitsAndTheWheel();
    void AutoTestsAfterEveryChangeAndTakesTheTestButtonAway();
    void OptimizeStripsSearchesAndSetsTheBestOptions();
    void OptimizeListsWhatTheSamplesMeanBeforeThePalette();
    void OptimizeKeepsPaintingWithProgressInOrder();
    void InputDuringOptimizeIsDropped();
    void StoppedOptimizeLeavesTheWindowAsItWas_data();
    void StoppedOptimizeLeavesTheWindowAsItWas();
    void AnotherWindowClosedDuringOptimizeClosesAfterIt();
    void TestSaveAndOpenKeepThePainting_data();
    void TestSaveAndOpenKeepThePainting();
    void ProgressTextShape();
    void MeasuredSizeIsKeptForTheSameSettingsAndChunks_data();
    void MeasuredSizeIsKeptForTheSameSettingsAndChunks();
    void AutoTestsDoNotEncodeTheSameSettingsTwice();

  private:
    // This directory is shared by all tests of the object, so files written by one test are still
    // there in the next.
    QTemporaryDir dir_;
    FakeDialogs dialogs_;
    std::unique_ptr<MainForm> form_;
    // A shorthand for Find on the current form; form_ must be set.
    template <typename Control>
    Control* Get(const char* name) {
        return Find<Control>(*form_, name);
    }
    // Replaces form_ with a window holding a 900×700 BMP and waits until the window is exposed.
    void OpenLargePicture();
};

void OptionsTest::init() {
    // Fresh dialogs, so that file choices, answers and recorded runs from the previous test do not
    // carry over.
    dialogs_ = FakeDialogs();
    form_ = MakeForm(dialogs_, {WriteFile(dir_, "rich.png", TestPng(kRichPng, 24, 16))});
}

void OptionsTest::cleanup() {
    // The form is destroyed here, before the next init reassigns dialogs_.
    form_.reset();
}

// Each row gives the check boxes to tick, the raw level text, the interlace choice, and the filter
// mask and level that ApplyOptions must produce. The pasted rows show the clamping: "12" gives 9,
// "-3" gives 0, "7x" gives 7 and "abc" gives 0. A number too long for any integer gives 9.
void OptionsTest::ApplyOptionsCopiesTheControls_data() {
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("levelText");
    QTest::addColumn<bool>("adam7");
    QTest::addColumn<int>("filters");
    QTest::addColumn<int>("level");
    QTest::newRow("nothing checked") << ""
                                     << "9" << false << 0 << 9;
    QTest::newRow("all four") << "UpCheck SubCheck AverageCheck PaethCheck"
                              << "0" << true
                              << int(kFilterUp | kFilterSub | kFilterAverage | kFilterPaeth) << 0;
    QTest::newRow("up and paeth") << "UpCheck PaethCheck"
                                  << "5" << false << int(kFilterUp | kFilterPaeth) << 5;
    QTest::newRow("pasted 12") << "SubCheck"
                               << "12" << true << int(kFilterSub) << 9;
    QTest::newRow("pasted -3") << "AverageCheck"
                               << "-3" << false << int(kFilterAverage) << 0;
    QTest::newRow("pasted 7x") << ""
                               << "7x" << false << 0 << 7;
    QTest::newRow("pasted text") << ""
                                 << "abc" << false << 0 << 0;
    QTest::newRow("pasted huge") << ""
                                 << "99999999999999999999" << false << 0 << 9;
}

void OptionsTest::ApplyOptionsCopiesTheControls() {
    QFETCH(QString, checked);
    QFETCH(QString, levelText);
    QFETCH(bool, adam7);
    QFETCH(int, filters);
    QFETCH(int, level);
    // SkipEmptyParts makes an empty list tick nothing instead of looking up a control with an
    // empty name.
    for (QString name : checked.split(' ', Qt::SkipEmptyParts))
        Get<QCheckBox>(name.toLatin1())->setChecked(true);
    // setText skips the key filtering, so text the edit would refuse when typed still reaches
    // ApplyOptions.
    Get<QLineEdit>("LevelEdit")->setText(levelText);
    Get<QRadioButton>(adam7 ? "Adam7Radio" : "NoInterlaceRadio")->setChecked(true);
    PngImage image;
    form_->ApplyOptions(image);
    QCOMPARE(int(image.Filters), filters);
    QCOMPARE(int(image.CompressionLevel), level);
    // In PNG, interlace method 1 is Adam7 and 0 is none.
    QCOMPARE(int(image.InterlaceMethod), adam7 ? 1 : 0);
}

void OptionsTest::LevelBarFollowsPressAndDragToBothEnds() {
    auto* bar = Get<LevelBar>("LevelBar");
    auto* edit = Get<QLineEdit>("LevelEdit");
    // The window must be shown, because the press must be able to move keyboard focus to the edit.
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    struct Step {
        const char* what;
        int x;
        int want;
    };
    QTest::mousePress(bar, Qt::LeftButton, {}, BarPoint(0));
    QCOMPARE(bar->Level(), 0);
    QCOMPARE(edit->text(), QString("0"));
    QVERIFY(edit->hasFocus());
    // Level of x is x × 10 div 89: 8 → 0, 9 → 1, 44 → 4, 88 → 9; beyond the ends it stays 0 or 9.
    for (Step step : {Step{"x 9", 9, 1}, Step{"x 44", 44, 4}, Step{"far right", 400, 9},
                      Step{"far left", -400, 0}, Step{"x 8", 8, 0}, Step{"x 88", 88, 9}}) {
        QTest::mouseMove(bar, BarPoint(step.x));
        QVERIFY2(bar->Level() == step.want, step.what);
        QVERIFY2(edit->text() == QString::number(step.want), step.what);
    }
    // Releasing ends the drag. The move without a button pressed that follows must leave the level
    // at 9.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, BarPoint(88));
    QVERIFY(!bar->Dragging());
    QTest::mouseMove(bar, BarPoint(0));
    QCOMPARE(bar->Level(), 9);

    // A right-button press neither sets a level nor starts a drag.
    QTest::mousePress(bar, Qt::RightButton, {}, BarPoint(0));
    QCOMPARE(bar->Level(), 9);
    QVERIFY(!bar->Dragging());
    QTest::mouseRelease(bar, Qt::RightButton, {}, BarPoint(0));
}

void OptionsTest::LevelEditTakesOnlyDigitsAndTheWheel() {
    auto* bar = Get<LevelBar>("LevelBar");
    auto* edit = Get<QLineEdit>("LevelEdit");
    // The edit holds one digit, and each typed digit replaces it. Typing "3" and then "7" below
    // therefore leaves "7", not "37".
    QTest::keyClick(edit, Qt::Key_5);
    QCOMPARE(edit->text(), QString("5"));
    QCOMPARE(bar->Level(), 5);  // the bar shows the level a test uses
    for (Qt::Key key :
         {Qt::Key_A, Qt::Key_Minus, Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Return}) {
        QTest::keyClick(edit, key);
        QCOMPARE(edit->text(), QString("5"));
    }
    QTest::keyClicks(edit, "37");
    QCOMPARE(edit->text(), QString("7"));
    QCOMPARE(bar->Level(), 7);
    PngImage image;
    form_->ApplyOptions(image);
    QCOMPARE(int(image.CompressionLevel), 7);

    // One notch of 120 raises the level by one, from 7 to 8.
    Wheel(edit, 120);
    QCOMPARE(edit->text(), QString("8"));
    QCOMPARE(bar->Level(), 8);
    // Three notches (360) would pass 9, so the level stops at 9.
    Wheel(edit, 360);
    QCOMPARE(edit->text(), QString("9"));
    QCOMPARE(bar->Level(), 9);
    Wheel(edit, 60);  // less than a notch
    QCOMPARE(edit->text(), QString("9"));

    // The editing keys that type nothing still work: emptying the text gives "0".
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QString("0"));
    Wheel(edit, -120);  // already the least
    QCOMPARE(edit->text(), QString("0"));
    QCOMPARE(bar->Level(), 0);  // the wheel set the bar
    // A second notch down at 0 also leaves the bar at 0.
    Wheel(edit, -120);
    QCOMPARE(bar->Level(), 0);
}

void OptionsTest::AutoTestsAfterEveryChangeAndTakesTheTestButtonAway() {
    auto* label = Get<QLabel>("NewSizeLabel");
    auto* test = Get<QPushButton>("TestButton");
    auto* autoCheck = Get<QCheckBox>("AutoCheck");
    Get<QCheckBox>("UpCheck")->click();
    // The label is still empty, which shows that no measurement was made.
    QCOMPARE(label->text(), QString());  // "Auto" is off

    autoCheck->click();
    // With Auto on, the Test button is disabled.
    QVERIFY(!test->isEnabled());
    QList<QWidget*> changes = {
        Get<QCheckBox>("UpCheck"),       Get<QCheckBox>("SubCheck"),
        Get<QCheckBox>("AverageCheck"),  Get<QCheckBox>("PaethCheck"),
        Get<QRadioButton>("Adam7Radio"), Get<QRadioButton>("NoInterlaceRadio")};
    // The label is cleared before each click, so a size line afterwards proves that this very
    // click measured again. Each radio click changes the interlace choice.
    for (QWidget* control : changes) {
        label->clear();
        qobject_cast<QAbstractButton*>(control)->click();
        QVERIFY2(label->text().startsWith("New file size: "), qPrintable(control->objectName()));
    }
    label->clear();
    // Typing a level digit counts as a change as well.
    QTest::keyClick(Get<QLineEdit>("LevelEdit"), Qt::Key_3);
    QVERIFY(label->text().startsWith("New file size: "));

    // Turning Auto off enables Test again and stops the automatic measuring.
    autoCheck->click();
    QVERIFY(test->isEnabled());
    label->clear();
    Get<QCheckBox>("UpCheck")->click();
    QCOMPARE(label->text(), QString());
}

void OptionsTest::OptimizeStripsSearchesAndSetsTheBestOptions() {
    PngImage reference;
    // The expected result is computed on the same file with its chunks stripped. The resulting
    // mask uses 1 for Up, 2 for Sub, 4 for Average and 8 for Paeth.
    QVERIFY(reference.LoadFromFile(dir_.filePath("rich.png").toStdString()));
    StripChunks(reference);
    int best = PlainFilterSearch(reference);

    // Every choice is set against the expected result: Adam7, level 2 and the opposite Up box.
    // Each value checked afterwards must therefore have been set by Optimize.
    Get<QRadioButton>("Adam7Radio")->click();
    Get<QLineEdit>("LevelEdit")->setText("2");
    Get<QCheckBox>("UpCheck")->setChecked(!(best & 1));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    PaintedTexts painted(Get<QLabel>("NewSizeLabel"));
    // Alt+Z starts the optimisation from the keyboard.
    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::AltModifier);
    // QTRY_VERIFY keeps spinning the event loop until the size line appears or the timeout passes.
    QTRY_VERIFY(Get<QLabel>("NewSizeLabel")->text().startsWith("New file size: "));

    QCOMPARE(painted.Texts.first(), ProgressText(0));
    QCOMPARE(ListedChunks(*form_), QStringList({"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
    // The chunks the window lists match those the image holds.
    QCOMPARE(ImageChunks(*form_), ListedChunks(*form_));
    QCOMPARE(Get<QCheckBox>("UpCheck")->isChecked(), bool(best & 1));
    QCOMPARE(Get<QCheckBox>("SubCheck")->isChecked(), bool(best & 2));
    QCOMPARE(Get<QCheckBox>("AverageCheck")->isChecked(), bool(best & 4));
    QCOMPARE(Get<QCheckBox>("PaethCheck")->isChecked(), bool(best & 8));
    // Optimize always ends on level 9 without interlacing, whatever was chosen before.
    QCOMPARE(Get<QLineEdit>("LevelEdit")->text(), QString("9"));
    QCOMPARE(Get<LevelBar>("LevelBar")->Level(), 9);
    QVERIFY(Get<QRadioButton>("NoInterlaceRadio")->isChecked());
    QCOMPARE(int(form_->Image().CompressionLevel), 9);
    QCOMPARE(int(form_->Image().InterlaceMethod), 0);
    QVERIFY(form_->grab().save(TAVLO_SCREENSHOT_DIR "/after_optimize.png"));
}

void OptionsTest::OptimizeListsWhatTheSamplesMeanBeforeThePalette() {
    // "sRGB" after the palette, where readers ignore it, goes.
    const std::vector<std::string> order = {"IHDR", "cHRM", "iCCP", "cLLI", "PLTE",
                                            "tEXt", "IDAT", "sRGB", "IEND"};
    form_ = MakeForm(dialogs_, {WriteFile(dir_, "profiled.png", TestPng(order, 24, 16))});
    Get<QPushButton>("OptimizeButton")->click();
    QTRY_VERIFY(Get<QLabel>("NewSizeLabel")->text().startsWith("New file size: "));

    // tEXt and the trailing sRGB are gone; the chunks before PLTE stay in their order.
    QCOMPARE(ListedChunks(*form_),
             QStringList({"IHDR", "cHRM", "iCCP", "cLLI", "PLTE", "IDAT", "IEND"}));
    QCOMPARE(ImageChunks(*form_), ListedChunks(*form_));
}

void OptionsTest::OpenLargePicture() {
    // Large enough that the search and the final encoding take many turns of the event loop.
    form_ = MakeForm(dialogs_, {WriteFile(dir_, "large.bmp", TestBmp(900, 700))});
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void OptionsTest::OptimizeKeepsPaintingWithProgressInOrder() {
    OpenLargePicture();
    auto* label = Get<QLabel>("NewSizeLabel");
    PaintedTexts painted(label);
    bool grabbed = false;
    // Only the first turn saves a screenshot, so the window is grabbed once, in the middle of the
    // work.
    DuringSearch counter(label, [&] {
        if (!grabbed) grabbed = form_->grab().save(TAVLO_SCREENSHOT_DIR "/during_optimize.png");
    });
    Get<QPushButton>("OptimizeButton")->click();

    // Turns is checked right after click() returns. A count above zero means the optimisation spun
    // the event loop from inside the click.
    QVERIFY(counter.Turns > 0);
    // Waits until the size line has actually been painted.
    QTRY_COMPARE(painted.Texts.last(), label->text());
    // At least three entries: the start, the final encoding and the size line.
    QVERIFY(painted.Texts.size() >= 3);
    // Forward only, from the start to the final encoding, then the size line.
    QCOMPARE(painted.Texts.first(), ProgressText(0));
    QCOMPARE(painted.Texts[painted.Texts.size() - 2], ProgressText(kTrialCount));
    // Each step must be strictly greater than the one before it. A repeated or backwards progress
    // text fails, and the whole sequence is printed.
    for (qsizetype i = 1; i + 1 < painted.Texts.size(); ++i) {
        QVERIFY2(ProgressStep(painted.Texts[i]) > ProgressStep(painted.Texts[i - 1]),
                 qPrintable(painted.Texts.join(" | ")));
    }
    QVERIFY(label->text().startsWith("New file size: "));
    QVERIFY(form_->grab().save(TAVLO_SCREENSHOT_DIR "/after_optimizing_a_large_picture.png"));
}

void OptionsTest::InputDuringOptimizeIsDropped() {
    OpenLargePicture();
    auto* label = Get<QLabel>("NewSizeLabel");
    auto* paeth = Get<QCheckBox>("PaethCheck");
    auto* edit = Get<QLineEdit>("LevelEdit");
    bool sent = false;
    // Runs once, on the first turn that shows progress. It clicks Paeth, types 3, scrolls down and
    // presses Alt+M.
    DuringSearch input(label, [&] {
        if (sent) return;
        sent = true;
        QTest::mouseClick(paeth, Qt::LeftButton, {}, kOnTheBox);
        QTest::keyClick(edit, Qt::Key_3);
        Wheel(edit, -120);
        QTest::keyClick(form_.get(), Qt::Key_M, Qt::AltModifier);
    });
    Get<QPushButton>("OptimizeButton")->click();
    QVERIFY(sent);

    // Rebuilds the filter mask from the boxes, using the same bit values as FilterSearch.
    const int best = (Get<QCheckBox>("UpCheck")->isChecked() ? 1 : 0) |
                     (Get<QCheckBox>("SubCheck")->isChecked() ? 2 : 0) |
                     (Get<QCheckBox>("AverageCheck")->isChecked() ? 4 : 0) |
                     (paeth->isChecked() ? 8 : 0);
    PngImage reference;
    ReadImageFile(reference, dir_.filePath("large.bmp").toStdString());
    // The boxes, the level and the interlacing all match a clean optimisation, so none of the
    // input sent during the work took effect.
    QCOMPARE(best, FilterSearch(reference));
    QCOMPARE(edit->text(), QString("9"));
    QCOMPARE(Get<LevelBar>("LevelBar")->Level(), 9);
    QVERIFY(Get<QRadioButton>("NoInterlaceRadio")->isChecked());
    QVERIFY(form_->isVisible());
    // The size line belongs to the boxes as they are now.
    QString line = label->text();
    // A Test with the current boxes gives the same line, so the line shown after Optimize measured
    // exactly these choices.
    Get<QPushButton>("TestButton")->click();
    QCOMPARE(label->text(), line);
    // Input is taken again afterwards.
    QTest::mouseClick(paeth, Qt::LeftButton, {}, kOnTheBox);
    QCOMPARE(paeth->isChecked(), !(best & 8));
}

void OptionsTest::StoppedOptimizeLeavesTheWindowAsItWas_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("finalEncoding");  // else during the search
    // Four ways of stopping, each tried during the search and during the final encoding: eight
    // rows.
    for (const char* how : {"Cancel", "Escape", "close", "window system's close"}) {
        QTest::addRow("%s during the search", how) << QString(how) << false;
        QTest::addRow("%s during the final encoding", how) << QString(how) << true;
    }
}

void OptionsTest::StoppedOptimizeLeavesTheWindowAsItWas() {
    QFETCH(QString, how);
    QFETCH(bool, finalEncoding);
    form_ = MakeForm(dialogs_, {WriteFile(dir_, "stopped.png", LargeRichPng())});
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Non-default choices and a tested size, so a restore to defaults would show in ShownState.
    Get<QRadioButton>("Adam7Radio")->click();
    Get<QLineEdit>("LevelEdit")->setText("1");
    Get<QCheckBox>("PaethCheck")->click();
    Get<QPushButton>("TestButton")->click();
    const QStringList before = ShownState(*form_);
    // before.png records what a save wrote before the optimisation, as a byte-level reference.
    dialogs_.NextFileChoice = dir_.filePath("before.png");
    Get<QPushButton>("SaveAsButton")->click();

    auto* label = Get<QLabel>("NewSizeLabel");
    auto* optimize = Get<QPushButton>("OptimizeButton");
    bool asked = false;
    DuringSearch stop(label, [&] {
        // The final encoding is the phase in which the label shows ProgressText(kTrialCount). The
        // step waits for the turn whose phase matches the row, and then acts only once.
        if (asked || (label->text() == ProgressText(kTrialCount)) != finalEncoding) return;
        asked = true;
        // While the work runs, the Optimize button is captioned "Cancel".
        QCOMPARE(optimize->text(), QString("Cancel"));
        if (how == "Cancel") QTest::mouseClick(optimize, Qt::LeftButton);
        if (how == "Escape") QTest::keyClick(form_.get(), Qt::Key_Escape);
        // close() must return false, because the close is refused while the work runs.
        if (how == "close") QVERIFY(!form_->close());
        // Closing through the window handle takes the window system's path instead of the
        // widget's.
        if (how == "window system's close") form_->windowHandle()->close();
    });
    optimize->click();
    QVERIFY(asked);

    // A close waits for the work to stop and is then carried out.
    QCOMPARE(form_->isVisible(), !how.contains("close"));
    // The labels, boxes, level, buttons and chunk lists are all back as they were.
    QCOMPARE(ShownState(*form_), before);
    // The picture, its chunks and the choices write the same file as before.
    dialogs_.NextFileChoice = dir_.filePath("after.png");
    Get<QPushButton>("SaveAsButton")->click();
    QFile written(dir_.filePath("after.png")), earlier(dir_.filePath("before.png"));
    QVERIFY(written.open(QIODevice::ReadOnly) && earlier.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), earlier.readAll());
}

void OptionsTest::AnotherWindowClosedDuringOptimizeClosesAfterIt() {
    OpenLargePicture();
    QWidget other;
    other.show();
    bool asked = false;
    DuringSearch closing(Get<QLabel>("NewSizeLabel"), [&] {
        // The other window's close is refused while the optimisation runs; it must still be hidden
        // once the optimisation ends.
        if (!asked) QVERIFY(!other.close());
        asked = true;
    });
    Get<QPushButton>("OptimizeButton")->click();
    QVERIFY(asked);
    QVERIFY(Get<QLabel>("NewSizeLabel")->text().startsWith("New file size: "));
    QVERIFY(!other.isVisible());
}

void OptionsTest::TestSaveAndOpenKeepThePainting_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("test") << "TestButton";
    QTest::newRow("save") << "SaveButton";
    QTest::newRow("open") << "OpenButton";
}

void OptionsTest::TestSaveAndOpenKeepThePainting() {
    QFETCH(QString, button);
    OpenLargePicture();
    // NextFileChoice is only used by Open. A 2400×1800 BMP makes the open long enough to turn the
    // event loop.
    dialogs_.NextFileChoice = WriteFile(dir_, "larger.bmp", TestBmp(2400, 1800));
    WhileBusy busy;
    Get<QPushButton>(button.toLatin1().constData())->click();
    // The event loop turned while the wait cursor showed, so the work did not block the window.
    QVERIFY(busy.Turns > 0);
    // The override cursor is removed again once the work ends.
    QVERIFY(!QApplication::overrideCursor());
    if (button == "OpenButton") QCOMPARE(form_->Image().Width(), 2400u);
    if (button != "OpenButton") QVERIFY(Get<QLabel>("NewSizeLabel")->text().startsWith("New"));
}

void OptionsTest::ProgressTextShape() {
    // Step 0 shows sixteen ".." pairs. Each step replaces one pair by one '#', so step 15 is "[",
    // fifteen '#', "..", "]", which is 19 characters.
    QCOMPARE(ProgressText(0), "[" + QString("..").repeated(16) + "]");
    QCOMPARE(ProgressText(15), "[" + QString(15, '#') + "..]");
    QCOMPARE(ProgressText(16), "[" + QString(16, '#') + "]");
}

void OptionsTest::MeasuredSizeIsKeptForTheSameSettingsAndChunks_data() {
    QTest::addColumn<std::function<void(PngImage&)>>("change");
    QTest::addColumn<bool>("kept");
    using Change = std::function<void(PngImage&)>;
    // Only the unchanged row keeps the remembered size. Any change to the filters, level,
    // interlacing, IDAT buffer size, or the presence or order of chunks loses it.
    QTest::newRow("nothing") << Change([](PngImage&) {}) << true;
    QTest::newRow("filters") << Change([](PngImage& image) { image.Filters = kFilterPaeth; })
                             << false;
    QTest::newRow("level") << Change([](PngImage& image) { image.CompressionLevel = 8; }) << false;
    QTest::newRow("interlace") << Change([](PngImage& image) { image.InterlaceMethod = 1; })
                               << false;
    QTest::newRow("data chunk size")
        << Change([](PngImage& image) { image.IdatBufferSize = 100; }) << false;
    QTest::newRow("chunk removed")
        << Change([](PngImage& image) { image.Chunks.erase(image.Chunks.begin() + 1); }) << false;
    QTest::newRow("chunks reordered")
        << Change([](PngImage& image) { std::swap(image.Chunks[1], image.Chunks[2]); }) << false;
}

void OptionsTest::MeasuredSizeIsKeptForTheSameSettingsAndChunks() {
    QFETCH(std::function<void(PngImage&)>, change);
    QFETCH(bool, kept);
    PngImage image;
    QVERIFY(image.LoadFromFile(dir_.filePath("rich.png").toStdString()));
    // Fixed settings, so the image that Remember stores is known and each row changes exactly one
    // thing.
    image.Filters = kFilterUp;
    image.CompressionLevel = 9;
    MeasuredSize measured;
    // Nothing is remembered yet.
    QCOMPARE(measured.Of(image), std::nullopt);
    measured.Remember(image, 1234);
    change(image);
    QCOMPARE(measured.Of(image), kept ? std::optional<int64_t>(1234) : std::nullopt);
    // Forget drops the remembered size even for an unchanged image.
    measured.Forget();
    QCOMPARE(measured.Of(image), std::nullopt);
}

void OptionsTest::AutoTestsDoNotEncodeTheSameSettingsTwice() {
    auto* label = Get<QLabel>("NewSizeLabel");
    auto* up = Get<QCheckBox>("UpCheck");
    Get<QCheckBox>("AutoCheck")->click();
    up->click();
    const QString measured = label->text();
    // A chunk grown behind the window's back shows whether a test encodes again.
    Chunk& text = *form_->Image().FindChunk("tEXt");
    text.SetDataSize(text.DataSize + 1000);
    // Up is now unticked, so these are new settings. They are encoded with the grown chunk, and
    // the line changes.
    up->click();
    QVERIFY(label->text() != measured);
    up->click();
    // The line matches the first measurement despite the grown chunk. So the size came from
    // memory, not from a new encoding.
    QCOMPARE(label->text(), measured);

    // Optimize measures level 9 once; the tests that follow with "Auto"
    // ticked find that size.
    Get<QPushButton>("OptimizeButton")->click();
    const QString optimized = label->text();
    // PLTE survives optimisation (see the chunk list after Optimize), so it is still found here.
    Chunk& palette = *form_->Image().FindChunk("PLTE");
    palette.SetDataSize(palette.DataSize + 1000);
    Get<QCheckBox>("AutoCheck")->click();
    Get<QPushButton>("TestButton")->click();
    // The palette grew by 1000 bytes, yet the line still shows the optimised size, so the level-9
    // measurement was reused.
    QCOMPARE(label->text(), optimized);
}

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
