#include "platform/session_bus.h"

#include <QFileInfo>
#include <QString>

namespace platform {

QDBusConnection sessionBusIfRunning() {
    // Without an address the bus library would try to launch a bus of its own on the X display.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QFileInfo(runtime + QStringLiteral("/bus")).exists())
            return QDBusConnection(QString());
    }
    return QDBusConnection::sessionBus();
}

} // namespace platform
