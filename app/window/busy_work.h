#pragma once

#include <functional>

namespace tavlo {

// Runs work on a thread of its own and returns once it is done. Meanwhile the
// calling thread keeps serving the windows in a local event loop: they paint,
// and updates posted to them arrive, but user input (mouse, keyboard, wheel)
// and close requests are dropped, not kept for later: they would act on a
// state that the work is about to change. The mouse shows the wait cursor.
// An exception that escapes the work is thrown again here.
void RunBusy(const std::function<void()>& work);

}  // namespace tavlo
