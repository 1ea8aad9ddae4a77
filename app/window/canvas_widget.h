#pragma once

#include <QWidget>

namespace tavlo {

class Canvas;

// A control that shows a canvas at its top-left corner, at the canvas's own
// size: the logo box and the image panel.
class CanvasWidget : public QWidget {
    Q_OBJECT

  public:
    CanvasWidget(const Canvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {}

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const Canvas& canvas_;
};

}  // namespace tavlo
