#include "app/window/canvas_widget.h"

#include <QImage>
#include <QPainter>

#include "platform/canvas.h"

namespace tavlo {

void CanvasWidget::paintEvent(QPaintEvent*) {
    if (canvas_.Width() == 0 || canvas_.Height() == 0) return;
    // The canvas has the layout of Format_RGB32, so the image only borrows its memory.
    QImage image(canvas_.Bits(), canvas_.Width(), canvas_.Height(), qsizetype(canvas_.Stride()),
                 QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

}  // namespace tavlo
