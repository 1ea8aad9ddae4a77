// The compression level's two controls: the bar and the edit beside it.
#include <QString>
#include <algorithm>

#include "app/window/level_bar.h"
#include "app/window/level_edit.h"
#include "app/window/main_form.h"

namespace tavlo {

// The bar follows the edit's text (LevelEditChanged), which also runs the
// test, once, when the level changed.
void MainForm::LevelBarPressed(int level) {
    levelEdit_->setText(QString::number(level));
    levelEdit_->setFocus();
}

void MainForm::LevelBarDragged(int level) {
    levelEdit_->setText(QString::number(level));
}

void MainForm::LevelEditChanged(const QString& text) {
    // Setting "0" comes back here and runs the test once.
    if (text.isEmpty()) {
        levelEdit_->setText("0");
        return;
    }
    // The bar shows the level a test and a save use, also after a typed digit.
    levelBar_->SetLevel(LevelOfText(text));
    AutoTest();
}

void MainForm::LevelEditWheeled(int delta) {
    int level = std::clamp(LevelOfText(levelEdit_->text()) + delta / 120, 0, kMaxLevel);
    if (level != levelBar_->Level()) levelEdit_->setText(QString::number(level));
}

}  // namespace tavlo
