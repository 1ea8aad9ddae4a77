#pragma once

#include <QLabel>

namespace tavlo {

// A label in bold made from its regular font: the text is struck twice, one
// pixel apart, as the platform the window was drawn for made bold at small
// sizes. The window's Tahoma has one regular face only, and not every font
// engine makes a bold face from it; the bold face that comes with it looks
// wide and thin at 11 pixels.
class BoldLabel : public QLabel {
    Q_OBJECT

  public:
    BoldLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavlo
