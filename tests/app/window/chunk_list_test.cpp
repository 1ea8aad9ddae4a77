// The chunk list: which chunks may go, and removing them by button and by
// double click.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "png/png_image.h"
#include "window_test_support.h"

using namespace tavlo;
using namespace tavlo::testing;

namespace {

// The four chunks the list must keep, two tEXt in a row so a delete can be shown to take the
// second and not the first, and removable kinds for the button, key and double-click tests.
const std::vector<std::string> kAllKinds = {"IHDR", "gAMA", "PLTE", "tRNS", "tEXt",
                                            "tEXt", "abCd", "IDAT", "tIME", "IEND"};

// Mouse events go to the viewport, so the point is the item's centre in viewport coordinates.
QPoint ItemCentre(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

void ClickItem(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ItemCentre(list, row));
}

void DoubleClickItem(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton) {
    // A double click is a press, a release and then the double-click event.
    QTest::mouseClick(list->viewport(), button, {}, ItemCentre(list, row));
    QTest::mouseDClick(list->viewport(), button, {}, ItemCentre(list, row));
}

// Gives the first row with that name, or -1 when none is listed; with two tEXt it gives the first
// of them.
int RowOf(QWidget& form, const QString& name) {
    return int(ListedChunks(form).indexOf(name));
}

}  // namespace

class ChunkListTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void DeleteIsOfferedOnlyForRemovableChunks();
    void DeletingTheSecondOfTwoTextChunks();
    void DoubleClickRemovesOnlyRemovableChunksWithTheLeftButton();
    void DeleteKeyRemovesOnlyRemovableChunks();
    void DeleteRunsAutoTest();
    void LoadingLeavesNoSelection();

  private:
    QTemporaryDir dir_;
    FakeDialogs dialogs_;
    std::unique_ptr<MainForm> form_;
    // Looked up by object name on each call, because init builds a new form for every test.
    QListWidget* List() { return Find<QListWidget>(*form_, "ChunkList"); }
    QPushButton* DeleteButton() { return Find<QPushButton>(*form_, "DeleteButton"); }
};

void ChunkListTest::init() {
    dialogs_ = FakeDialogs();
    form_ = MakeForm(dialogs_, {WriteFile(dir_, "all.png", TestPng(kAllKinds))});
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

// The form is destroyed after each test, before the next init replaces dialogs_.
void ChunkListTest::cleanup() {
    form_.reset();
}

void ChunkListTest::DeleteIsOfferedOnlyForRemovableChunks() {
    // The list must show the image's own chunks in the same order, with nothing selected after
    // loading.
    QCOMPARE(ListedChunks(*form_), ImageChunks(*form_));
    QCOMPARE(List()->selectedItems().size(), 0);
    const QStringList kept = {"IHDR", "PLTE", "IDAT", "IEND"};
    for (int row = 0; row < List()->count(); ++row) {
        ClickItem(List(), row);
        QString name = List()->item(row)->text();
        // Clicking selects the row; Delete is enabled exactly when that chunk is outside the kept
        // four.
        QVERIFY2(DeleteButton()->isEnabled() == !kept.contains(name), qPrintable(name));
    }
}

void ChunkListTest::DeletingTheSecondOfTwoTextChunks() {
    int first = RowOf(*form_, "tEXt");
    QCOMPARE(ListedChunks(*form_).at(first + 1), QString("tEXt"));
    // The first text chunk's address is kept so that the check below proves the same chunk object
    // still sits at its row. That means the second tEXt went, not the first with the same name.
    const Chunk* firstText = form_->Image().Chunks[size_t(first)].get();
    QStringList others = ListedChunks(*form_);
    others.removeAt(first + 1);

    ClickItem(List(), first + 1);
    DeleteButton()->click();
    QCOMPARE(ListedChunks(*form_), others);
    QCOMPARE(ImageChunks(*form_), others);
    QCOMPARE(form_->Image().Chunks[size_t(first)].get(), firstText);
    QVERIFY(!DeleteButton()->isEnabled());
    QCOMPARE(List()->selectedItems().size(), 0);
    // After a delete the selection is empty, so another click must change nothing.
    DeleteButton()->click();  // nothing is selected any more
    QCOMPARE(ImageChunks(*form_), others);
}

void ChunkListTest::DoubleClickRemovesOnlyRemovableChunksWithTheLeftButton() {
    QStringList before = ListedChunks(*form_);
    // A double click on IEND must leave the chunks unchanged, since IEND may not go.
    DoubleClickItem(List(), RowOf(*form_, "IEND"));
    QCOMPARE(ImageChunks(*form_), before);
    // A right-button double click on a removable chunk must not remove it either; only the left
    // button removes.
    DoubleClickItem(List(), RowOf(*form_, "tIME"), Qt::RightButton);
    QCOMPARE(ImageChunks(*form_), before);

    DoubleClickItem(List(), RowOf(*form_, "tIME"));
    before.removeOne("tIME");
    QCOMPARE(ImageChunks(*form_), before);
    QCOMPARE(ListedChunks(*form_), before);
}

void ChunkListTest::DeleteKeyRemovesOnlyRemovableChunks() {
    QStringList before = ListedChunks(*form_);
    ClickItem(List(), RowOf(*form_, "IEND"));
    // The key goes to the list itself; with IEND selected nothing may be removed.
    QTest::keyClick(List(), Qt::Key_Delete);
    QCOMPARE(ImageChunks(*form_), before);

    ClickItem(List(), RowOf(*form_, "tIME"));
    QTest::keyClick(List(), Qt::Key_Delete);
    before.removeOne("tIME");
    QCOMPARE(ImageChunks(*form_), before);
    QCOMPARE(ListedChunks(*form_), before);
}

void ChunkListTest::DeleteRunsAutoTest() {
    auto* label = Find<QLabel>(*form_, "NewSizeLabel");
    ClickItem(List(), RowOf(*form_, "gAMA"));
    DeleteButton()->click();
    // With AutoCheck off, deleting leaves the new-size label empty.
    QCOMPARE(label->text(), QString());
    Find<QCheckBox>(*form_, "AutoCheck")->click();
    ClickItem(List(), RowOf(*form_, "abCd"));
    // Alt+D is sent to the form rather than clicking the button, and must delete the selected
    // abCd.
    QTest::keyClick(form_.get(), Qt::Key_D, Qt::AltModifier);
    // QTRY_VERIFY polls, because the label may be filled only after the key event has returned.
    QTRY_VERIFY(label->text().startsWith("New file size: "));
    // -1 shows abCd is no longer in the list.
    QCOMPARE(RowOf(*form_, "abCd"), -1);
}

void ChunkListTest::LoadingLeavesNoSelection() {
    ClickItem(List(), RowOf(*form_, "tEXt"));
    QVERIFY(DeleteButton()->isEnabled());
    // Loading another file must clear the selection made on the first one, even though the new
    // file also has a tEXt.
    form_->LoadImage(
        WriteFile(dir_, "other.png", TestPng({"IHDR", "tEXt", "IDAT", "IEND"}, 2, 2, 8, 0)));
    QCOMPARE(List()->selectedItems().size(), 0);
    // With no selection the click must leave the new file's four chunks as they are.
    DeleteButton()->click();
    QCOMPARE(ImageChunks(*form_), QStringList({"IHDR", "tEXt", "IDAT", "IEND"}));
}

QTEST_MAIN(ChunkListTest)
#include "chunk_list_test.moc"
