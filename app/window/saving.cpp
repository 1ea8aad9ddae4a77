// Saving, and the settings the Open dialog starts from.
#include <QCoreApplication>
#include <QLabel>

#include "app/window/dialogs.h"
#include "app/window/main_form.h"
#include "app/window/path_abbreviation.h"
#include "app/window/settings_file.h"
#include "platform/path.h"
#include "png/png_image.h"

namespace tavlo {

void MainForm::SaveClicked() {
    if (MayReplace(currentFileName_)) SaveImage(currentFileName_);
}

bool MainForm::MayReplace(const QString& path) {
    // After opening a GIF or BMP file Save writes a PNG file beside it, where
    // an unrelated file of that name may already lie.
    if (filesOfTheUser_.contains(path) || !IsExistingFile(path.toStdString())) return true;
    return dialogs_.AskYesNo(this, "Tavlo", "File " + path + " already exists. Replace it?");
}

void MainForm::SaveAsClicked() {
    // The start directory stays where the last Open left it. The dialog itself
    // asks before a chosen file is replaced.
    fileDialog_.FileName = currentFileName_;
    if (std::optional<QString> path = fileDialog_.RunSave(this)) SaveImage(*path);
}

void MainForm::SaveImage(const QString& path) {
    // An image without a header holds no picture: writing it would destroy the file.
    if (!image_->HasHeader() || path.isEmpty()) return;
    ApplyOptions(*image_);
    if (!image_->SaveToFile(path.toStdString())) {
        ShowError("File " + path + " could not be saved.");
        return;
    }
    filesOfTheUser_.insert(path);
    // The saved file is the new reference; the file Save writes to stays the same.
    fileLabel_->setText("File: " + AbbreviatePath(currentFileName_));
    originalSize_ = int64_t(FileSize(path.toStdString()).value_or(0));
    ShowOriginalSize();
    newSize_ = originalSize_;
    ShowNewSize();
}

void MainForm::ReadSettings() {
    // Beside the program file, wherever the program was started from.
    std::string path = QCoreApplication::applicationDirPath().toStdString() + "/tavlo.ini";
    initialDir_ = QString::fromStdString(
        ReadIniString(path, "Settings", "InitialDir", initialDir_.toStdString()));
}

}  // namespace tavlo
