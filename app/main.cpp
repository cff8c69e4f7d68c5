#include "app/allocator.h"
#include "app/desktop_session.h"
#include "app/engine_preload.h"
#include "app/instance_guard.h"
#include "app/mod_fun.h"
#include "build_config.h"
#include "platform/form.h"
#include "platform/toolkit_language.h"
#include "platform/window_system.h"
#include "player/engine_library.h"

#include <QApplication>

#include <chrono>
#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
    TuneAllocatorForStreams();
    const QString command = modFun::JoinArguments(argc, argv);
    modFun::PrefetchPlaylist(command);

    platform::SelectWindowSystem();
    // Qt sees the program's name only: every argument is the address to play, even one that
    // looks like a Qt option.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    // The engine refuses to start under a locale with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("vevedovodo"));
    // No application display name: Qt would append it to every window's title, and the main
    // window's title is "TR MediaPlayer" alone.
    QApplication::setOrganizationName(QString::fromUtf8(build::Company));
    QApplication::setApplicationVersion(QString::fromUtf8(build::Version));
    // Lets the desktop match the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("vevedovodo"));
    // Hidden windows keep the program alive; it ends when its last window is unloaded.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::UseDesktopLanguageForToolkit();

    const InstanceGuard guard;
    // A refused start only shows its notice: it never plays, so it has no engine to load.
    if (!guard.AnotherInstanceRunning())
        PreloadEngineOnFirstInput(application);
    // A running copy without a tray icon shows its own window: the notice would point at an
    // icon that is not there.
    if (guard.AnotherInstanceRunning() &&
        desktopSession::PresentRunningCopy(desktopSession::SessionBus()))
        return 0;
    modFun::Main(guard.AnotherInstanceRunning(), command);
    int status = 0;
    if (platform::LoadedFormCount() > 0) {
        desktopSession::Start(desktopSession::SessionBus());
        status = QApplication::exec();
    }
    desktopSession::End();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A key pressed just before exit may have started the engine's load. Returning from here while
    // the loader still sets the library up would run the exit's destructors beside it; a load
    // that never ends must not keep the process either, so past the bound it ends without them.
    if (!player::EngineLoadSettled(std::chrono::seconds(10)))
        std::_Exit(status);
    return status;
}
