// Opening an image through the dialog or by its path, and showing what it is.
#include <QLabel>
#include <utility>

#include "app/open/bits_per_pixel.h"
#include "app/open/image_file.h"
#include "app/window/busy_work.h"
#include "app/window/main_form.h"
#include "app/window/path_abbreviation.h"
#include "platform/path.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/chunk_policy.h"

namespace tavlo {

void MainForm::OpenClicked() {
    fileDialog_.StartDirectory = initialDir_;
    fileDialog_.FileName = currentFileName_;
    if (std::optional<QString> path = fileDialog_.RunOpen(this)) OpenFile(*path);
}

void MainForm::OpenFile(const QString& path) {
    // A load that succeeds replaces the image; one that fails leaves it.
    const PngImage* shown = image_.get();
    LoadImage(path);
    if (image_.get() != shown) filesOfTheUser_.insert(path);
}

void MainForm::LoadImage(const QString& path) {
    // A failed read must leave the shown image, its chunks and the labels as
    // they were, so the file goes into a new image that is taken only on success.
    auto loaded = std::make_unique<PngImage>();
    bool read = false;
    RunBusy([&] { read = ReadImageFile(*loaded, path.toStdString()); });
    if (!read) {
        ShowError(QString::fromStdString(ReadFailureText(*loaded, path.toStdString())));
        return;
    }
    image_ = std::move(loaded);
    const bool png = ImageFileKindOf(path.toStdString()) == ImageFileKind::Png;
    openedPng_ = png ? path : QString();
    fileLabel_->setText("File: " + AbbreviatePath(path));
    originalSize_ = int64_t(FileSize(path.toStdString()).value_or(0));
    ShowOriginalSize();
    ClearNewSize();
    propertiesLabel_->setText(QString("Properties: %1x%2x%3b")
                                  .arg(image_->Width())
                                  .arg(image_->Height())
                                  .arg(BitsPerPixel(*image_)));
    MoveImageDataBeforeLast(*image_);
    FillChunkList();
    EnableImageControls(true);
    currentFileName_ = QString::fromStdString(ReplaceExtension(path.toStdString(), ".png"));
    ShowImage();
}

}  // namespace tavlo
