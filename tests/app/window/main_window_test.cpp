// The window as a whole: its controls, their start state, Tab and Alt, the
// two "about" buttons, and a screenshot with a picture loaded.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QtTest>
#include <cstdlib>

#include "app/window/about.h"
#include "app/window/image_scroller.h"
#include "app/window/level_bar.h"
#include "window_test_support.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

// As on font engines that make no bold face from a regular one.
[[maybe_unused]] const bool kNoMadeUpBold = qputenv("QT_NO_SYNTHESIZED_BOLD", "1");

// Controls that EnableImageControls switches together. DeleteButton is kept out and checked on its
// own, because it stays disabled through every call made here.
const char* const kImageControls[] = {
    "FiltersGroup", "UpCheck",     "SubCheck",      "AverageCheck",   "PaethCheck",
    "LevelGroup",   "LevelBar",    "LevelEdit",     "InterlaceGroup", "NoInterlaceRadio",
    "Adam7Radio",   "ChunksGroup", "ChunkList",     "SaveButton",     "SaveAsButton",
    "TestButton",   "AutoCheck",   "OptimizeButton"};
// Buttons that must be usable with no picture loaded; no call to EnableImageControls may disable
// them.
const char* const kAlwaysEnabled[] = {"OpenButton", "MailButton", "HelpButton"};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void ControlsHaveTheirPlacesAndCaptions_data();
    void ControlsHaveTheirPlacesAndCaptions();
    void StartsWithOnlyOpenMailAndHelpUsable();
    void WindowGeometryAndResizing();
    void TabVisitsTheControlsInTheirOrder();
    void EnableImageControlsTouchesExactlyItsControls();
    void AltWithTheUnderlinedLetterReachesTheControl_data();
    void AltWithTheUnderlinedLetterReachesTheControl();
    void LimitationsTextAndMailLink();
    void MailLinkWithoutAMailProgramShowsTheAddress_data();
    void MailLinkWithoutAMailProgramShowsTheAddress();
    void NoticeIsPaintedBold();
    void ImageViewShowsWhenItHasTheFocus();
    void ScreenshotWithAPictureLoaded();
};

// Each row's data tag is the control's object name, which the test reads back with
// QTest::currentDataTag.
void MainWindowTest::ControlsHaveTheirPlacesAndCaptions_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // The caption defaults to empty for controls that show no text, such as panels, the level bar
    // and the chunk list.
    auto row = [](const char* name, const char* parent, QRect geometry, const char* caption = "") {
        QTest::newRow(name) << parent << geometry << caption;
    };
    row("LogoPanel", "LeftPanel", {1, 1, 279, 35});
    row("LogoBox", "LogoPanel", {0, 0, 141, 35});
    row("NoticeLabel", "LogoPanel", {141, 4, 134, 31}, kNoticeText);
    row("FileLabel", "LeftPanel", {5, 45, 249, 17});
    row("PropertiesLabel", "LeftPanel", {5, 61, 249, 17});
    row("OriginalSizeLabel", "LeftPanel", {5, 77, 249, 17});
    row("NewSizeLabel", "LeftPanel", {5, 93, 249, 17});
    row("HelpButton", "LeftPanel", {256, 69, 17, 17}, "?");
    row("SizeIndicator", "LeftPanel", {256, 93, 17, 17});
    row("OpenButton", "LeftPanel", {5, 117, 65, 21}, "&Open...");
    row("SaveButton", "LeftPanel", {77, 117, 65, 21}, "&Save");
    row("SaveAsButton", "LeftPanel", {149, 117, 65, 21}, "Save &as...");
    row("MailButton", "LeftPanel", {221, 117, 49, 21}, "Ma&il me");
    row("OptimizeButton", "LeftPanel", {5, 145, 89, 21}, "Optimi&ze (slow)");
    row("TestButton", "LeftPanel", {101, 145, 65, 21}, "&Test");
    row("AutoCheck", "LeftPanel", {173, 145, 49, 21}, "Auto");
    row("FiltersGroup", "LeftPanel", {5, 173, 129, 93}, "Filters");
    row("UpCheck", "FiltersGroup", {8, 16, 113, 17}, "&Up");
    row("SubCheck", "FiltersGroup", {8, 34, 113, 17}, "Su&b");
    row("AverageCheck", "FiltersGroup", {8, 52, 113, 17}, "A&verage");
    row("PaethCheck", "FiltersGroup", {8, 70, 113, 17}, "&Paeth");
    row("LevelGroup", "LeftPanel", {5, 273, 129, 45}, "Compression level");
    row("LevelBar", "LevelGroup", {8, 16, 89, 21});
    row("LevelEdit", "LevelGroup", {104, 16, 17, 21}, "9");
    row("InterlaceGroup", "LeftPanel", {5, 325, 129, 59}, "Interlace method");
    row("NoInterlaceRadio", "InterlaceGroup", {8, 16, 113, 17}, "&None");
    row("Adam7Radio", "InterlaceGroup", {8, 34, 113, 17}, "Ada&m7");
    row("ChunksGroup", "LeftPanel", {141, 173, 129, 211}, "Chunks");
    row("ChunkList", "ChunksGroup", {8, 16, 113, 162});
    row("DeleteButton", "ChunksGroup", {8, 184, 57, 21}, "&Delete");
    // The image panel sits in the viewport of the scroll area; 64 by 64 is its size in a window
    // with no picture loaded.
    row("ImagePanel", "qt_scrollarea_viewport", {0, 0, 64, 64});
}

void MainWindowTest::ControlsHaveTheirPlacesAndCaptions() {
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    const char* name = QTest::currentDataTag();
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    // A missing control fails here, with its name as the message, before it is dereferenced below.
    QWidget* control = Find<QWidget>(*form, name);
    QVERIFY2(control, name);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    QString text;
    // The caption comes from whichever of the four types the control is; a control of none of them
    // is compared as an empty string.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* group = qobject_cast<QGroupBox*>(control)) text = group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
    QCOMPARE(text, caption);
}

void MainWindowTest::StartsWithOnlyOpenMailAndHelpUsable() {
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    // Every image control starts disabled, before any file is opened.
    for (const char* name : kImageControls)
        QVERIFY2(!Find<QWidget>(*form, name)->isEnabled(), name);
    QVERIFY(!Find<QWidget>(*form, "DeleteButton")->isEnabled());
    for (const char* name : kAlwaysEnabled) QVERIFY2(Find<QWidget>(*form, name)->isEnabled(), name);
    // Start state: no interlace, no filter checked, Auto off, level 9, an empty chunk list and no
    // message shown.
    QVERIFY(Find<QRadioButton>(*form, "NoInterlaceRadio")->isChecked());
    QVERIFY(!Find<QRadioButton>(*form, "Adam7Radio")->isChecked());
    for (const char* name : {"UpCheck", "SubCheck", "AverageCheck", "PaethCheck", "AutoCheck"}) {
        QVERIFY2(!Find<QCheckBox>(*form, name)->isChecked(), name);
    }
    QCOMPARE(Find<LevelBar>(*form, "LevelBar")->Level(), 9);
    QCOMPARE(Find<QListWidget>(*form, "ChunkList")->count(), 0);
    QVERIFY(dialogs.Messages.empty());
}

void MainWindowTest::WindowGeometryAndResizing() {
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    QCOMPARE(form->windowTitle(), QString("Tavlo"));
    // The form is given a fixed start size and a minimum of 388 by 389.
    QCOMPARE(form->size(), QSize(553, 389));
    QCOMPARE(form->minimumSize(), QSize(388, 389));
    QVERIFY(!form->windowIcon().isNull());
    QCOMPARE(form->font().pixelSize(), 11);
    form->show();
    // The left panel keeps a width of 281 and the image view gets the rest: 553 - 281 = 272.
    QCOMPARE(Find<QWidget>(*form, "LeftPanel")->geometry(), QRect(0, 0, 281, 389));
    QCOMPARE(Find<QWidget>(*form, "ImageScroller")->geometry(), QRect(281, 0, 272, 389));
    form->resize(900, 700);
    // After the resize only the view grows: 900 - 281 = 619, and both take the new height of 700.
    QCOMPARE(Find<QWidget>(*form, "LeftPanel")->geometry(), QRect(0, 0, 281, 700));
    QCOMPARE(Find<QWidget>(*form, "ImageScroller")->geometry(), QRect(281, 0, 619, 700));
    // Controls inside the left panel keep their places when the window grows.
    QCOMPARE(Find<QWidget>(*form, "OpenButton")->geometry(), QRect(5, 117, 65, 21));
}

void MainWindowTest::TabVisitsTheControlsInTheirOrder() {
    FakeDialogs dialogs;
    QTemporaryDir dir;
    auto form =
        MakeForm(dialogs, {WriteFile(dir, "a.png", TestPng({"IHDR", "PLTE", "IDAT", "IEND"}))});
    Find<QWidget>(*form, "DeleteButton")->setEnabled(true);
    const QStringList want = {"HelpButton",   "OpenButton",       "SaveButton",   "MailButton",
                              "SaveAsButton", "OptimizeButton",   "TestButton",   "AutoCheck",
                              "UpCheck",      "SubCheck",         "AverageCheck", "PaethCheck",
                              "LevelEdit",    "NoInterlaceRadio", "ChunkList",    "DeleteButton",
                              "ImageScroller"};
    QStringList have;
    // The walk starts at the form and follows the focus chain until it returns to the form, one
    // full circle.
    QWidget* widget = form.get();
    // Adam7Radio shares a Tab stop with the selected radio button of its group.
    do {
        widget = widget->nextInFocusChain();
        // A widget counts only if it takes Tab focus and is enabled; widgets without an object
        // name are left out of the list.
        bool takesTab = (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled();
        if (takesTab && widget->objectName() != "Adam7Radio" && !widget->objectName().isEmpty()) {
            have << widget->objectName();
        }
    } while (widget != form.get());
    // Joined into single strings so a failure prints both orders whole.
    QCOMPARE(have.join(" "), want.join(" "));
}

void MainWindowTest::EnableImageControlsTouchesExactlyItsControls() {
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    // Both directions are checked, so a call that only enabled or only disabled would fail one of
    // the passes.
    for (bool enabled : {true, false}) {
        form->EnableImageControls(enabled);
        for (const char* name : kImageControls) {
            QVERIFY2(Find<QWidget>(*form, name)->isEnabled() == enabled, name);
        }
        for (const char* name : kAlwaysEnabled)
            QVERIFY2(Find<QWidget>(*form, name)->isEnabled(), name);
        QVERIFY(!Find<QWidget>(*form, "DeleteButton")->isEnabled());
    }
}

// Each key is the letter after & in the control's caption, for example "Optimi&ze (slow)" gives Z
// and "Ma&il me" gives I.
void MainWindowTest::AltWithTheUnderlinedLetterReachesTheControl_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("control");
    QTest::newRow("Alt+O") << int(Qt::Key_O) << "OpenButton";
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "SaveButton";
    QTest::newRow("Alt+A") << int(Qt::Key_A) << "SaveAsButton";
    QTest::newRow("Alt+I") << int(Qt::Key_I) << "MailButton";
    QTest::newRow("Alt+Z") << int(Qt::Key_Z) << "OptimizeButton";
    QTest::newRow("Alt+T") << int(Qt::Key_T) << "TestButton";
    QTest::newRow("Alt+U") << int(Qt::Key_U) << "UpCheck";
    QTest::newRow("Alt+B") << int(Qt::Key_B) << "SubCheck";
    QTest::newRow("Alt+V") << int(Qt::Key_V) << "AverageCheck";
    QTest::newRow("Alt+P") << int(Qt::Key_P) << "PaethCheck";
    QTest::newRow("Alt+M") << int(Qt::Key_M) << "Adam7Radio";
    QTest::newRow("Alt+N") << int(Qt::Key_N) << "NoInterlaceRadio";
    QTest::newRow("Alt+D") << int(Qt::Key_D) << "DeleteButton";
}

void MainWindowTest::AltWithTheUnderlinedLetterReachesTheControl() {
    QFETCH(int, key);
    QFETCH(QString, control);
    FakeDialogs dialogs;
    QTemporaryDir dir;
    auto form =
        MakeForm(dialogs, {WriteFile(dir, "a.png", TestPng({"IHDR", "PLTE", "IDAT", "IEND"}))});
    Find<QWidget>(*form, "DeleteButton")->setEnabled(true);
    form->show();
    // Alt shortcuts reach only the active window, so the test waits until the form is active
    // before pressing keys.
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Find takes a C string, hence the Latin-1 conversion of the control name.
    auto* button = Find<QAbstractButton>(*form, control.toLatin1().constData());
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::keyClick(form.get(), Qt::Key(key), Qt::AltModifier);
    // Exactly one click: the letter reaches this control and no other button fires for it.
    QTRY_COMPARE(clicks.size(), 1);
}

void MainWindowTest::LimitationsTextAndMailLink() {
    QStringList lines = LimitationsText().split('\n');
    // The text splits into 13 lines on '\n'.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines[0], QString("v0.87 beta  bugs and limitations:"));
    QCOMPARE(lines[9], QString("Command line: "));
    // Many files have a window of their own and a command-line mode.
    QVERIFY(!LimitationsText().contains("batch"));
    QVERIFY(lines[5].contains("many-files window") && lines[5].contains("tavlo --optimize"));
    QCOMPARE(lines[12], QString("Testing is required. E-Mail to: tavlo@example.com"));
    // Line breaks are '\n' only, never "\r\n".
    QVERIFY(!LimitationsText().contains('\r'));
    QCOMPARE(MailLink(), QString("mailto:tavlo@example.com?Subject=Tavlo v0.87 beta"));

    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    // The help button shows the limitations text as a plain message with no icon, owned by the
    // window.
    Find<QPushButton>(*form, "HelpButton")->click();
    QCOMPARE(dialogs.Messages.size(), size_t(1));
    QCOMPARE(dialogs.Messages[0].Text, LimitationsText());
    QCOMPARE(dialogs.Messages[0].Title, QString("Tavlo"));
    QCOMPARE(dialogs.Messages[0].Icon, MessageIcon::None);
    QCOMPARE(dialogs.Messages[0].Owner, form.get());
    Find<QPushButton>(*form, "MailButton")->click();
    // The mail button goes through the dialogs object, whose fake records each link it is asked to
    // open.
    QCOMPARE(dialogs.OpenedUrls, std::vector<QString>{MailLink()});
}

void MainWindowTest::MailLinkWithoutAMailProgramShowsTheAddress_data() {
    QTest::addColumn<bool>("opens");
    QTest::newRow("a mail program takes the link") << true;
    QTest::newRow("no mail program") << false;
}

void MainWindowTest::MailLinkWithoutAMailProgramShowsTheAddress() {
    QFETCH(bool, opens);
    FakeDialogs dialogs;
    // UrlOpens sets what the fake reports back when asked to open a link.
    dialogs.UrlOpens = opens;
    auto form = MakeForm(dialogs);
    Find<QPushButton>(*form, "MailButton")->click();
    QCOMPARE(dialogs.OpenedUrls, std::vector<QString>{MailLink()});
    // A message appears only when no program took the link, and its text ends with the address so
    // it can be copied by hand.
    QCOMPARE(dialogs.Messages.size(), size_t(opens ? 0 : 1));
    if (!opens) {
        QVERIFY(dialogs.Messages[0].Text.endsWith(kMakerAddress));
        QCOMPARE(dialogs.Messages[0].Title, QString("Tavlo"));
        QCOMPARE(dialogs.Messages[0].Owner, form.get());
    }
}

namespace {

// How many pixels of a control stand out from the colour in its bottom-right corner.
int InkOf(QWidget& control) {
    // grab renders the control as it currently paints; its bottom-right pixel is taken as the
    // background.
    QImage image = control.grab().toImage();
    const int background = qGray(image.pixel(image.width() - 1, image.height() - 1));
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as ink when its grey level differs from the background by more than
            // 32 on the 0 to 255 scale.
            if (std::abs(qGray(image.pixel(x, y)) - background) > 32) ++ink;
        }
    }
    return ink;
}

}  // namespace

void MainWindowTest::NoticeIsPaintedBold() {
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    auto* notice = Find<QLabel>(*form, "NoticeLabel");
    // The same text in the window's regular font, in the same place and colours.
    auto* regular = new QLabel(notice->text(), notice->parentWidget());
    regular->setFont(form->font());
    regular->setPalette(notice->palette());
    regular->setAlignment(notice->alignment());
    regular->setGeometry(notice->geometry());
    const int bold = InkOf(*notice);
    const int thin = InkOf(*regular);
    // Bold strokes are wider: clearly more of the box is ink.
    QVERIFY2(bold > thin * 5 / 4, qPrintable(QString("bold %1, regular %2").arg(bold).arg(thin)));
}

void MainWindowTest::ImageViewShowsWhenItHasTheFocus() {
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs);
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* view = Find<ImageScroller>(*form, "ImageScroller");
    auto* open = Find<QWidget>(*form, "OpenButton");
    // Focus goes to Open first so this grab shows the view without focus.
    open->setFocus();
    const QImage unfocused = view->grab().toImage();
    QVERIFY(!view->ShowsFocusMark());
    // Backwards from the Open button, past the start of the chain, to the view at its end.
    for (int step = 0; step < 2; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(view->hasFocus());
    QVERIFY(view->ShowsFocusMark());
    const QImage focused = view->grab().toImage();
    QVERIFY(focused != unfocused);
    // A frame only: the picture inside keeps its colours.
    const QPoint middle(unfocused.width() / 2, unfocused.height() / 2);
    // Only the middle pixel is compared, as a sample of the inside.
    QCOMPARE(focused.pixel(middle), unfocused.pixel(middle));
    // The screenshot goes to the folder given by TAVLO_SCREENSHOT_DIR; a failed save fails the
    // test.
    QVERIFY(form->grab().save(TAVLO_SCREENSHOT_DIR "/image_view_focused.png"));
    open->setFocus();
    QVERIFY(!view->ShowsFocusMark());
    // Moving focus away must restore exactly the unfocused image, not just hide the mark.
    QCOMPARE(view->grab().toImage(), unfocused);
}

void MainWindowTest::ScreenshotWithAPictureLoaded() {
    FakeDialogs dialogs;
    QTemporaryDir dir;
    // Extra chunks so the chunk list shows more rows in the screenshot; the picture is 40 by 30.
    Bytes png = TestPng({"IHDR", "PLTE", "tRNS", "tEXt", "IDAT", "tIME", "IEND"}, 40, 30);
    auto form = MakeForm(dialogs, {WriteFile(dir, "screenshot.png", png)});
    form->show();
    // Waits until the window is exposed so the grab shows it painted.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->grab().save(TAVLO_SCREENSHOT_DIR "/main_window.png"));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
