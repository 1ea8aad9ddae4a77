#include "app/window/image_scroller.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace tavlo {

namespace {

// Draws nothing but the frame, so the picture shows through it.
class FocusMark : public QWidget {
public:
    explicit FocusMark(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
};

}  // namespace

ImageScroller::ImageScroller(QWidget* parent)
    : QScrollArea(parent), focusMark_(new FocusMark(viewport())) {}

bool ImageScroller::ShowsFocusMark() const { return focusMark_->isVisible(); }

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
