#pragma once

#include <QPointer>
#include <QWindow>
#include <functional>
#include <vector>

#include "app/window/stop_request.h"

class QAbstractButton;
class QEvent;
class QObject;
class QWidget;

namespace tavlo {

// Runs work on a thread of its own and returns once it is done. Meanwhile the
// calling thread keeps serving the windows in a local event loop: they paint,
// and updates posted to them arrive, but user input (mouse, keyboard, wheel)
// and close requests are dropped, not kept for later: they would act on a
// state that the work is about to change. The mouse shows the wait cursor.
// An exception that escapes the work is thrown again here.
void RunBusy(const std::function<void()>& work);

// Work beside the window that the user may stop. Its runs are RunBusy's,
// except that a click on the stop button, the Escape key and a request to
// close the stop button's window ask the work to stop. The work hears it
// through the StopRequest it is handed. A request to close any window is
// kept, not dropped: it is carried out when this object ends, after the
// caller has put its window back as it was.
class StoppableWork {
  public:
    explicit StoppableWork(QAbstractButton& stopButton);
    ~StoppableWork();
    StoppableWork(const StoppableWork&) = delete;
    StoppableWork& operator=(const StoppableWork&) = delete;

    // False when the work was asked to stop, in this run or an earlier one,
    // whether or not it got to its end.
    bool Run(const std::function<void(const StopRequest&)>& work);

  private:
    void Hear(QObject* receiver, QEvent* event);
    void Stop();

    QAbstractButton& stopButton_;
    StopRequest stop_;
    std::vector<QPointer<QWidget>> widgetsToClose_;
    std::vector<QPointer<QWindow>> windowsToClose_;
};

}  // namespace tavlo
