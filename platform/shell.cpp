#include "platform/shell.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QProcess>

namespace platform {
namespace {

// On Linux the desktop's own handler for addresses and files is xdg-open.
const QString DesktopOpener = QStringLiteral("xdg-open");

class DesktopShell final : public Shell {
public:
    bool ShellExecute(qintptr, const QString&, const QString& file, const QString&, const QString&,
                      int) override {
        // startDetached only forks and execs: the GUI thread never waits on the handler.
        return QProcess::startDetached(DesktopOpener, {file});
    }

    void Start(const QString& program, const QStringList& arguments, int) override {
        if (!QProcess::startDetached(program, arguments))
            throw Error(QStringLiteral("文件未找到: ") + program);
    }
};

std::unique_ptr<Shell>& installed() {
    static std::unique_ptr<Shell> current;
    return current;
}

QString& appPathOverride() {
    static QString folder;
    return folder;
}

} // namespace

Shell& shell() {
    auto& current = installed();
    if (!current)
        current = std::make_unique<DesktopShell>();
    return *current;
}

void InstallShell(std::unique_ptr<Shell> replacement) {
    installed() = std::move(replacement);
}

QString AppPath() {
    const QString& folder = appPathOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void SetAppPath(const QString& folder) {
    appPathOverride() = folder;
}

} // namespace platform
