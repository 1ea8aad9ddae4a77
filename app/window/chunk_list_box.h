#pragma once

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace tavlo {

// The chunk list box. A double click of the left button and the Delete key
// mean "delete"; other buttons and keys do what a list box does.
class ChunkListBox : public QListWidget {
    Q_OBJECT

  public:
    explicit ChunkListBox(QWidget* parent) : QListWidget(parent) {}

  signals:
    void DeleteRequested();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QListWidget::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton) emit DeleteRequested();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Delete || event->modifiers() != Qt::NoModifier) {
            QListWidget::keyPressEvent(event);
            return;
        }
        emit DeleteRequested();
        event->accept();
    }
};

}  // namespace tavlo
