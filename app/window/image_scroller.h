#pragma once

#include <QScrollArea>

namespace tavlo {

// The picture area. It is a Tab stop because the arrow and page keys scroll
// a picture larger than the area; so that a user sees where the keyboard
// went, a focus frame lies over the edge of the visible part, above the
// picture, while the area has the focus.
class ImageScroller : public QScrollArea {
    Q_OBJECT

  public:
    explicit ImageScroller(QWidget* parent);

    bool ShowsFocusMark() const;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    QWidget* focusMark_;
};

}  // namespace tavlo
