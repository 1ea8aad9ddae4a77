#include "app/window/opening.h"

#include <QLabel>
#include <utility>

#include "app/optimize/chunk_policy.h"
#include "app/window/dialogs.h"
#include "app/window/main_form.h"
#include "app/window/path_abbreviation.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/path.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

bool IsUsable(const Bitmap* bitmap) {
    return bitmap && !bitmap->Empty() && bitmap->Width() != 0 && bitmap->Height() != 0;
}

void ConvertIfUsable(PngImage& image, const Bitmap* bitmap) {
    if (IsUsable(bitmap)) {
        image.ConvertFromBitmap(*bitmap);
    } else {
        image.ErrorCode = InvalidHeader;
    }
}

}  // namespace

int BitsPerPixel(const PngImage& image) {
    const IhdrChunk* header = image.Header();
    if (!header) return 0;
    switch (header->ColourType) {
        case 0:
        case 3: return header->BitDepth;
        case 2: return 3 * header->BitDepth;
        case 4: return 2 * header->BitDepth;
        case 6: return 4 * header->BitDepth;
        default: return 0;
    }
}

void ReadImageFile(PngImage& image, const std::string& path) {
    std::string extension = ExtensionOf(path);
    if (extension == "bmp") {
        Bitmap bitmap;
        ConvertIfUsable(image, bitmap.LoadFromFile(path) ? &bitmap : nullptr);
    } else if (extension == "gif") {
        GifImage gif;
        ConvertIfUsable(image, gif.LoadFromFile(path) ? gif.CurrentBitmap() : nullptr);
    } else {
        image.LoadFromFile(path);
    }
}

void MainForm::LoadImage(const QString& path) {
    // A failed read must leave the shown image, its chunks and the labels as
    // they were, so the file goes into a new image that is taken only on success.
    auto loaded = std::make_unique<PngImage>();
    ReadImageFile(*loaded, path.toStdString());
    if (loaded->ErrorCode != NoError) {
        ShowError("PNG Error: " + QString::fromStdString(ErrorText(loaded->ErrorCode)) + ".");
        return;
    }
    image_ = std::move(loaded);
    fileLabel_->setText("File: " + AbbreviatePath(path));
    originalSize_ = int64_t(FileSize(path.toStdString()).value_or(0));
    ShowOriginalSize();
    newSizeLabel_->clear();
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
