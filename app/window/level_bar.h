#pragma once

#include <QWidget>

namespace tavlo {

inline constexpr int kMaxLevel = 9;

// The level (0..9) under a horizontal position of a bar of that width. While
// the mouse is captured the position may lie left of or beyond the bar; it
// arrives as a signed 16-bit coordinate.
int LevelAt(int x, int width);

// The compression level as a ten-step bar: a sunken white trough with a
// raised thumb over the current level. It only shows a level and reports
// presses and drags; the window decides what they change.
class LevelBar : public QWidget {
    Q_OBJECT

  public:
    explicit LevelBar(QWidget* parent) : QWidget(parent) {}

    int Level() const { return level_; }
    // Sets the level and repaints.
    void SetLevel(int level);
    // True from a left-button press on the bar until the next button release.
    bool Dragging() const { return dragging_; }

  signals:
    void Pressed(int level);
    void Dragged(int level);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int level_ = kMaxLevel;
    bool dragging_ = false;
};

}  // namespace tavlo
