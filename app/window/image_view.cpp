#include "app/window/image_view.h"

#include <QBrush>
#include <QImage>
#include <QPalette>

#include "app/window/canvas_widget.h"
#include "app/window/image_scroller.h"
#include "app/window/main_form.h"
#include "png/png_image.h"

namespace tavlo {

void LoadPictures(Pictures& pictures) {
    PngImage picture;
    pictures.LogoBitmap.Resize(kLogoWidth, kLogoHeight);
    picture.LoadFromResource("LOGO");
    picture.Draw(pictures.LogoBitmap, 0, 0);
    pictures.TileBitmap.Resize(kTileSize, kTileSize);
    picture.LoadFromResource("IMGBACK");
    picture.Draw(pictures.TileBitmap, 0, 0);
    pictures.ViewBitmap.Resize(kTileSize, kTileSize);
    pictures.ViewBitmap.FillPattern(pictures.TileBitmap);
}

void ComposeView(const PngImage& image, Pictures& pictures) {
    Canvas& view = pictures.ViewBitmap;
    view.Resize(int(image.Width()), int(image.Height()));
    if (image.TransparencyKind() == 2) {
        view.FillPattern(pictures.TileBitmap);
        image.DrawTransparent(view, 0, 0, 1);
    } else {
        image.Draw(view, 0, 0);
    }
}

void MainForm::PreparePictures() {
    LoadPictures(pictures_);
    const Canvas& tile = pictures_.TileBitmap;
    QImage tileImage(tile.Bits(), tile.Width(), tile.Height(), qsizetype(tile.Stride()),
                     QImage::Format_RGB32);
    QPalette palette = imageScroller_->viewport()->palette();
    palette.setBrush(QPalette::Window, QBrush(tileImage.copy()));
    imageScroller_->viewport()->setPalette(palette);
    imageScroller_->viewport()->setAutoFillBackground(true);
    logoBox_->update();
    imagePanel_->update();
}

void MainForm::ShowImage() {
    int width = int(image_->Width());
    int height = int(image_->Height());
    if (imagePanel_->width() != width) imagePanel_->resize(width, imagePanel_->height());
    if (imagePanel_->height() != height) imagePanel_->resize(imagePanel_->width(), height);
    ComposeView(*image_, pictures_);
    imagePanel_->update();
    // A new picture: a size measured for the one before must not be taken for it.
    measuredSize_.Forget();
}

}  // namespace tavlo
