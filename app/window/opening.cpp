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

bool ConvertIfUsable(PngImage& image, const Bitmap* bitmap) {
    if (!IsUsable(bitmap)) return false;
    image.ConvertFromBitmap(*bitmap);
    return image.ErrorCode == NoError;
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

ImageFileKind ImageFileKindOf(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    if (extension == "bmp") return ImageFileKind::Bmp;
    if (extension == "gif") return ImageFileKind::Gif;
    return ImageFileKind::Png;
}

bool ReadImageFile(PngImage& image, const std::string& path) {
    switch (ImageFileKindOf(path)) {
        case ImageFileKind::Bmp: {
            Bitmap bitmap;
            return bitmap.LoadFromFile(path) && ConvertIfUsable(image, &bitmap);
        }
        case ImageFileKind::Gif: {
            GifImage gif;
            return gif.LoadFromFile(path) && ConvertIfUsable(image, gif.CurrentBitmap());
        }
        case ImageFileKind::Png: break;
    }
    image.LoadFromFile(path);
    return image.ErrorCode == NoError;
}

std::string ReadFailureText(const PngImage& image, const std::string& path) {
    switch (ImageFileKindOf(path)) {
        case ImageFileKind::Bmp: return path + " is not a BMP image that Tavlo can read.";
        case ImageFileKind::Gif: return path + " is not a GIF image that Tavlo can read.";
        case ImageFileKind::Png: break;
    }
    return "PNG Error: " + ErrorText(image.ErrorCode) + ".";
}

void MainForm::LoadImage(const QString& path) {
    // A failed read must leave the shown image, its chunks and the labels as
    // they were, so the file goes into a new image that is taken only on success.
    auto loaded = std::make_unique<PngImage>();
    if (!ReadImageFile(*loaded, path.toStdString())) {
        ShowError(QString::fromStdString(ReadFailureText(*loaded, path.toStdString())));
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
