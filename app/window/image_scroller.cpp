#include "app/window/image_scroller.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

namespace tavlo {

namespace {

// A frame in the selection colour and nothing else: the picture shows
// through it unchanged (the style's focus frame tints the whole area).
class FocusMark : public QWidget {
  public:
    explicit FocusMark(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

  protected:
    static constexpr qreal kWidth = 2;

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), kWidth, Qt::SolidLine,
                            Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(QRectF(rect()).adjusted(kWidth / 2, kWidth / 2, -kWidth / 2, -kWidth / 2));
    }
};

}  // namespace

ImageScroller::ImageScroller(QWidget* parent)
    : QScrollArea(parent), focusMark_(new FocusMark(viewport())) {}

bool ImageScroller::ShowsFocusMark() const {
    return focusMark_->isVisible();
}

void ImageScroller::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    focusMark_->setGeometry(viewport()->rect());
    // Above the picture panel, which came into the viewport after the mark.
    focusMark_->raise();
    focusMark_->show();
}

void ImageScroller::focusOutEvent(QFocusEvent* event) {
    QScrollArea::focusOutEvent(event);
    focusMark_->hide();
}

bool ImageScroller::viewportEvent(QEvent* event) {
    // Scroll bars coming or going change the visible part.
    if (event->type() == QEvent::Resize) focusMark_->setGeometry(viewport()->rect());
    return QScrollArea::viewportEvent(event);
}

}  // namespace tavlo
