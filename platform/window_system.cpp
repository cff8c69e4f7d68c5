/*
 * Picks the X platform only when the user set no QT_QPA_PLATFORM and DISPLAY is non-empty;
 * SelectWindowSystem writes that choice into the environment and otherwise leaves it untouched.
 */
#include "platform/window_system.h"

#include <QtGlobal>

namespace platform {

QByteArray ChooseWindowSystem(const std::function<QByteArray(const char* name)>& environment) {
    if (!environment("QT_QPA_PLATFORM").isEmpty())
        return {};
    if (environment("DISPLAY").isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void SelectWindowSystem() {
    const QByteArray chosen = ChooseWindowSystem([](const char* name) { return qgetenv(name); });
    if (!chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", chosen);
}

} // namespace platform
