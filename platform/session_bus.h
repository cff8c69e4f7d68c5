#pragma once

#include <QDBusConnection>

namespace platform {

// The desktop's session bus where one runs; a connection that is not connected where none does.
// Never starts a bus: one launched for the program would outlive it.
QDBusConnection sessionBusIfRunning();

} // namespace platform
