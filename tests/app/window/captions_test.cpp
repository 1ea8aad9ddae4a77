// Captions fit under another style, palette and font than the window was
// drawn with, and every window carries the program's icon at any size.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTableView>
#include <QtTest>

#include "app/many_files/many_files_window.h"
#include "app/window/program_icon.h"
#include "window_test_support.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

// Light text on dark ground, as a dark desktop theme hands it to Qt.
QPalette DarkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(45, 45, 48));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(60, 60, 64));
    palette.setColor(QPalette::ButtonText, Qt::white);
    return palette;
}

}  // namespace

class CaptionsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void ManyFilesCaptionsFitTheFont_data();
    void ManyFilesCaptionsFitTheFont();
    void MainWindowCaptionsFit();
    void ProgramIconIsDrawnForLargeSizes();
};

void CaptionsTest::initTestCase() {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(DarkPalette());
}

void CaptionsTest::ManyFilesCaptionsFitTheFont_data() {
    QTest::addColumn<QFont>("font");
    QTest::newRow("wide serif") << QFont("DejaVu Serif", 13);
    QTest::newRow("large sans") << QFont("DejaVu Sans", 16);
}

void CaptionsTest::ManyFilesCaptionsFitTheFont() {
    QFETCH(QFont, font);
    ManyFilesWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A desktop theme may hand the program another font while it runs.
    QApplication::setFont(font);
    QHeaderView* header = window.findChild<QTableView*>()->horizontalHeader();
    // The last column takes the room that is left, and scrolls when there is none.
    for (int column = 0; column + 1 < header->count(); ++column) {
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                 qPrintable(header->model()->headerData(column, Qt::Horizontal).toString()));
    }
    for (QComboBox* box : window.findChildren<QComboBox*>()) {
        QTRY_VERIFY2(box->width() >= box->sizeHint().width(),
                     qPrintable(QString("%1: %2 < %3")
                                    .arg(box->objectName())
                                    .arg(box->width())
                                    .arg(box->sizeHint().width())));
    }
    QVERIFY(window.grab().save(QString(TAVLO_SCREENSHOT_DIR "/many_files_%1.png")
                                   .arg(QTest::currentDataTag())
                                   .replace(' ', '_')));
}

void CaptionsTest::MainWindowCaptionsFit() {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    auto form = MakeForm(dialogs, {WriteFile(dir, "picture.png", PatternPng(8, 2, {}, 300, 200))});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setFont(QFont("DejaVu Serif", 14));
    // The window is laid out for its own font, which its captions keep.
    for (auto* control : form->findChildren<QAbstractButton*>()) {
        QCOMPARE(control->font(), form->font());
        if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
            QVERIFY2(control->width() >= control->sizeHint().width(),
                     qPrintable(control->objectName()));
    }
    for (auto* group : form->findChildren<QGroupBox*>())
        QVERIFY2(group->width() >= group->minimumSizeHint().width(),
                 qPrintable(group->objectName()));
    QVERIFY(form->grab().save(TAVLO_SCREENSHOT_DIR "/main_window_fusion_dark.png"));
}

void CaptionsTest::ProgramIconIsDrawnForLargeSizes() {
    const QIcon icon = ProgramIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(32, 32), QSize(256, 256)}));
    // Not the small one grown: its round corners are drawn smoothly at this size.
    const QImage large = icon.pixmap(256).toImage();
    QCOMPARE(large.size(), QSize(256, 256));
    QVERIFY(large != icon.pixmap(32).toImage().scaled(256, 256));
}

QTEST_MAIN(CaptionsTest)
#include "captions_test.moc"
