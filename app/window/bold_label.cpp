/*
 * Strikes the label's text twice, in place and one pixel to the right, in the foreground colour,
 * without QLabel's own painting.
 */
#include "app/window/bold_label.h"

#include <QPainter>

namespace tavlo {

void BoldLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    for (int offset : {0, 1}) {
        painter.drawText(area.translated(offset, 0), int(alignment()), text());
    }
}

}  // namespace tavlo
