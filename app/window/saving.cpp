// Saving, and the settings the Open dialog starts from.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <cerrno>
#include <cstring>
#include <new>

#include "app/window/busy_work.h"
#include "app/window/dialogs.h"
#include "app/window/main_form.h"
#include "app/window/path_abbreviation.h"
#include "app/window/picture_loss.h"
#include "app/window/settings_file.h"
#include "platform/file_replace.h"
#include "platform/memory_stream.h"
#include "platform/path.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

bool IsSameFile(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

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

bool MainForm::MayLosePicture(const std::vector<uint8_t>& file) {
    PictureLoss loss = PictureLoss::None;
    if (!openedPng_.isEmpty()) {
        RunBusy([&] { loss = PictureLossOf(*image_, openedPng_.toStdString(), file); });
    }
    if (loss == PictureLoss::None) return true;
    const QString how = loss == PictureLoss::LowBytes ? "keeps only 8 of its 16 bits per sample"
                                                      : "changes its colours by its gamma value";
    return dialogs_.AskYesNo(this, "Tavlo",
                             "Saving " + openedPng_ + " this way " + how + ". Save anyway?");
}

bool MainForm::MayGrow(const QString& path, int64_t newSize) {
    // Only a file of the user's is a size to keep; another file that lay
    // there was already given up when its replacing was confirmed.
    if (!filesOfTheUser_.contains(path)) return true;
    const std::optional<uint64_t> onDisk = FileSize(path.toStdString());
    if (!onDisk || newSize <= int64_t(*onDisk)) return true;
    return dialogs_.AskYesNo(this, "Tavlo",
                             QString("%1 would grow from %2 to %3 bytes. Save anyway?")
                                 .arg(path)
                                 .arg(*onDisk)
                                 .arg(newSize));
}

void MainForm::SaveImage(const QString& path) {
    // An image without a header holds no picture: writing it would destroy the file.
    if (!image_->HasHeader() || path.isEmpty()) return;
    ApplyOptions(*image_);
    // Encoded once, in memory: the bytes that are checked are the bytes written.
    MemoryStream file;
    bool encoded = false;
    EncodeBesideWindow([&] {
        try {
            image_->SaveToStream(file);
            encoded = true;
        } catch (const std::bad_alloc&) {
        }
    });
    if (encoded && (!MayLosePicture(file.Bytes()) || !MayGrow(path, int64_t(file.Size())))) return;
    ReplaceOutcome replaced = ReplaceOutcome::WriteFailed;
    std::string reason;
    if (encoded) {
        RunBusy([&] {
            replaced = TryReplaceFile(
                path.toStdString(),
                [&](Stream& out) { out.Write(file.Bytes().data(), file.Size()); }, {});
            // errno belongs to this thread.
            if (replaced == ReplaceOutcome::WriteFailed && errno != 0)
                reason = std::strerror(errno);
        });
    }
    if (replaced != ReplaceOutcome::Replaced) {
        const QString why = encoded ? " " + QString::fromStdString(ReplaceFailureText(
                                                replaced, path.toStdString(), reason))
                                    : QString();
        ShowError("File " + path + " could not be saved." + why);
        return;
    }
    filesOfTheUser_.insert(path);
    ShowSavedSize(path);
}

void MainForm::ShowSavedSize(const QString& path) {
    const int64_t saved = int64_t(FileSize(path.toStdString()).value_or(0));
    // The PNG file Save writes over becomes the new reference. A copy
    // elsewhere, or the PNG file made from a GIF or BMP file, leaves the file
    // the figures are about as it was, so they stay about it.
    if (!openedPng_.isEmpty() && IsSameFile(path, currentFileName_)) {
        fileLabel_->setText("File: " + AbbreviatePath(currentFileName_));
        originalSize_ = saved;
        ShowOriginalSize();
    }
    newSize_ = saved;
    ShowNewSize();
}

void MainForm::ReadSettings() {
    // Beside the program file, wherever the program was started from.
    std::string path = QCoreApplication::applicationDirPath().toStdString() + "/tavlo.ini";
    initialDir_ = QString::fromStdString(
        ReadIniString(path, "Settings", "InitialDir", initialDir_.toStdString()));
}

}  // namespace tavlo
