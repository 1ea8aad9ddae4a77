#pragma once

#include <QLineEdit>
#include <QString>

namespace tavlo {

// The number at the start of a level text: an optional sign and the decimal
// digits up to the first other character, 0 when there are none. Limited
// to 0..9, the levels the encoder takes (other numbers come only by pasting).
int LevelOfText(const QString& text);

// The one-digit edit box beside the level bar. A typed digit replaces the
// whole text; every other typed character is swallowed, so the text stays a
// single digit. The editing keys that type nothing (Delete, arrows) still work.
class LevelEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit LevelEdit(QWidget* parent) : QLineEdit(parent) {}

  signals:
    // One notch is 120; forward is positive.
    void Wheeled(int delta);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace tavlo
