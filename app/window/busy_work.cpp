#include "app/window/busy_work.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <exception>
#include <thread>

namespace tavlo {

namespace {

bool IsInputOrClose(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Close: return true;
        default: return false;
    }
}

// The window hears a click before the button under it does, so the place decides.
bool IsOver(const QWidget& widget, const QMouseEvent* event) {
    const QPoint at = widget.mapFromGlobal(event->globalPosition().toPoint());
    return widget.isVisible() && widget.rect().contains(at);
}

bool IsMainOrDialog(Qt::WindowType type) {
    return type == Qt::Window || type == Qt::Dialog;
}

// Hears each dropped event with its receiver, before it is dropped.
using DropListener = std::function<void(QObject* receiver, QEvent* event)>;

// Sees every event of the application first while it is installed.
class InputDropper : public QObject {
  public:
    explicit InputDropper(DropListener listener) : listener_(std::move(listener)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputDropper() override { QCoreApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsInputOrClose(event->type())) return false;
        if (listener_) listener_(receiver, event);
        // An accepted close event closes the window even when nobody handled it.
        event->ignore();
        return true;
    }

  private:
    DropListener listener_;
};

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void RunBusyListening(const std::function<void()>& work, const DropListener& listener) {
    QEventLoop loop;
    InputDropper dropper(listener);
    WaitCursor cursor;
    std::exception_ptr failure;
    {
        std::jthread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // Queued behind every update the work posted, so those are all shown first.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // The loop also ends early when the application quits; the join waits then.
        loop.exec();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void RunBusy(const std::function<void()>& work) {
    RunBusyListening(work, {});
}

StoppableWork::StoppableWork(QAbstractButton& stopButton) : stopButton_(stopButton) {}

StoppableWork::~StoppableWork() {
    for (const QPointer<QWidget>& widget : widgetsToClose_) {
        if (widget) widget->close();
    }
    for (const QPointer<QWindow>& window : windowsToClose_) {
        if (window) window->close();
    }
}

bool StoppableWork::Run(const std::function<void(const StopRequest&)>& work) {
    try {
        RunBusyListening([&] { work(stop_); },
                         [this](QObject* receiver, QEvent* event) { Hear(receiver, event); });
    } catch (const WorkStopped&) {
    }
    return !stop_.Asked();
}

void StoppableWork::Stop() {
    stop_.Ask();
    // The work ends at its next point that hears the request; meanwhile the
    // button shows that it was heard.
    stopButton_.setEnabled(false);
}

void StoppableWork::Hear(QObject* receiver, QEvent* event) {
    const bool stopClicked = event->type() == QEvent::MouseButtonRelease &&
                             IsOver(stopButton_, static_cast<QMouseEvent*>(event));
    const bool escapePressed = event->type() == QEvent::KeyPress &&
                               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (stopClicked || escapePressed) Stop();
    if (event->type() != QEvent::Close) return;
    // The window system asks the window, the program asks the widget; tool
    // tips and menus close on their own and ask nothing of the work. Only
    // closing the window the work belongs to stops it; another window waits.
    QWidget* workWindow = stopButton_.window();
    if (auto* widget = qobject_cast<QWidget*>(receiver);
        widget && IsMainOrDialog(widget->windowType())) {
        widgetsToClose_.emplace_back(widget);
        if (widget == workWindow) Stop();
    } else if (auto* window = qobject_cast<QWindow*>(receiver);
               window && IsMainOrDialog(window->type())) {
        windowsToClose_.emplace_back(window);
        if (window == workWindow->windowHandle()) Stop();
    }
}

}  // namespace tavlo
