#pragma once

#include <QString>

namespace tavlo {

// Shows a notification on the desktop, through the freedesktop
// notifications service of the session's message bus. Without a bus or a
// service nothing shows, and nothing waits for one.
void NotifyDesktop(const QString& summary, const QString& body);

}  // namespace tavlo
