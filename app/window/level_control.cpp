// The compression level's two controls: the bar and the edit beside it.
#include <QString>
#include <algorithm>

#include "app/window/level_bar.h"
#include "app/window/level_edit.h"
#include "app/window/main_form.h"

namespace tavlo {

void MainForm::LevelBarPressed(int level) {
    levelEdit_->setText(QString::number(level));
    if (level != levelBar_->Level()) {
        levelBar_->SetLevel(level);
        AutoTest();
    }
    levelEdit_->setFocus();
}

void MainForm::LevelBarDragged(int level) {
    levelEdit_->setText(QString::number(level));
    if (level != levelBar_->Level()) {
        AutoTest();
        levelBar_->SetLevel(level);
    }
}

void MainForm::LevelEditChanged(const QString& text) {
    // Setting "0" comes back here and runs the test once.
    if (text.isEmpty()) {
        levelEdit_->setText("0");
        return;
    }
    AutoTest();
}

void MainForm::LevelEditWheeled(int delta) {
    int level = std::clamp(LevelOfText(levelEdit_->text()) + delta / 120, 0, kMaxLevel);
    if (level == levelBar_->Level()) return;
    levelEdit_->setText(QString::number(level));
    levelBar_->SetLevel(level);
}

}  // namespace tavlo
