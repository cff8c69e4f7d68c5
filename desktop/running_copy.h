#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace desktop {

// How a second start reaches the copy that already runs, on the session bus. Where the running
// copy has no tray icon to point at, it brings its main window to the front itself, and the
// second start needs to say nothing.
class RunningCopyService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "vevedovodo.RunningCopy")
public:
    static inline const QString ObjectPath = QStringLiteral("/vevedovodo");

    // hasTrayIcon tells whether the viewer can find the program in a tray; bringToFront shows
    // the main window.
    RunningCopyService(std::function<bool()> hasTrayIcon, std::function<void()> bringToFront,
                       QObject* parent = nullptr);
    bool publish(QDBusConnection bus);
    void withdraw();

public slots:
    // True when the window has been brought to the front (there is no tray icon); false when
    // the icon is there to be pointed at.
    Q_SCRIPTABLE bool Present();

private:
    std::function<bool()> hasTrayIcon_;
    std::function<void()> bringToFront_;
    QDBusConnection bus_{QString()};
    bool published_ = false;
};

// The second start's side: asks the running copy to present itself, waiting at most timeoutMs
// with the event loop running (this start has no window yet). True when the running copy took
// care of it; false when there is no bus, no answer, or the copy has its tray icon.
bool AskRunningCopyToPresent(QDBusConnection bus, int timeoutMs);

} // namespace desktop
