#include "app/window/level_edit.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>

#include "app/window/level_bar.h"

namespace tavlo {

int LevelOfText(const QString& text) {
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int value = 0;
    // Past two digits the value is out of range anyway; stop before it can overflow.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 99; ++at) {
        value = value * 10 + (text[at].unicode() - '0');
    }
    return std::clamp(negative ? -value : value, 0, kMaxLevel);
}

void LevelEdit::keyPressEvent(QKeyEvent* event) {
    QString typed = event->text();
    if (typed.isEmpty() || event->key() == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed.size() == 1 && typed[0] >= '0' && typed[0] <= '9') setText(typed);
    event->accept();
}

void LevelEdit::wheelEvent(QWheelEvent* event) {
    emit Wheeled(event->angleDelta().y());
    event->accept();
}

}  // namespace tavlo
