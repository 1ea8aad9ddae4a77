#pragma once

#include <QListWidget>
#include <QMouseEvent>

namespace tavlo {

// The chunk list box. Only a double click of the left button means "delete".
class ChunkListBox : public QListWidget {
    Q_OBJECT

  public:
    explicit ChunkListBox(QWidget* parent) : QListWidget(parent) {}

  signals:
    void LeftDoubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QListWidget::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton) emit LeftDoubleClicked();
    }
};

}  // namespace tavlo
