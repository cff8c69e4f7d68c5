#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// The desktop shell: open an address with the desktop's handler, start a program. Arguments
// always travel as a list; no shell command line is ever built.
class Shell {
public:
    virtual ~Shell() = default;
    // Asks the desktop to open `file` (an address or a path); the result is the caller's to
    // ignore, as the program never looks at it.
    virtual bool ShellExecute(qintptr owner, const QString& verb, const QString& file,
                              const QString& parameters, const QString& directory,
                              int showMode) = 0;
    // Starts a program found on the search path; fails with platform::Error when it cannot start.
    virtual void Start(const QString& program, const QStringList& arguments, int showMode) = 0;
};

Shell& shell();
void InstallShell(std::unique_ptr<Shell> replacement);

// The folder that holds the program's executable.
QString AppPath();
// Tests put the program in another folder; the empty text restores the real one.
void SetAppPath(const QString& folder);

} // namespace platform
