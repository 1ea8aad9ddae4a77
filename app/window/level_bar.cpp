#include "app/window/level_bar.h"

#include <qdrawutil.h>

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace tavlo {

int LevelAt(int x, int width) {
    if (width <= 0) return 0;
    int level = int(int16_t(x)) * 10 / width;  // truncates toward zero
    return std::max(std::min(level, kMaxLevel), 0);
}

void LevelBar::SetLevel(int level) {
    level_ = level;
    update();
}

void LevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    qDrawWinPanel(&painter, rect(), palette(), true);
    int left = width() * level_ / 10;
    int right = width() * (level_ + 1) / 10;
    QBrush face = palette().button();
    qDrawWinPanel(&painter, QRect(left, 0, right - left, height()), palette(), false, &face);
}

void LevelBar::mousePressEvent(QMouseEvent* event) {
    // Qt keeps sending the moves to the pressed widget until the release,
    // which is the mouse capture the drag needs.
    if (event->button() != Qt::LeftButton) return;
    int level = LevelAt(event->position().toPoint().x(), width());
    dragging_ = true;
    emit Pressed(level);
}

void LevelBar::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) emit Dragged(LevelAt(event->position().toPoint().x(), width()));
}

void LevelBar::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

}  // namespace tavlo
