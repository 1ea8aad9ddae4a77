#include "app/many_files/run_notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace tavlo {

void NotifyDesktop(const QString& summary, const QString& body) {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    // Application, no notification to replace, icon, texts, no actions, no
    // hints, the server's own time on screen.
    call << QString("Tavlo") << uint(0) << QString("tavlo") << summary << body << QStringList()
         << QVariantMap() << int(-1);
    // The answer, the notification's number, is of no use: nothing waits for it.
    call.setAutoStartService(true);
    QDBusConnection::sessionBus().send(call);
}

}  // namespace tavlo
