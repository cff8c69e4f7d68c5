#include "app/mod_fun.h"

#include "app/log.h"

#include "channels/playlist.h"
#include "channels/prefetch.h"

#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "ui/common_texts.h"
#include "ui/list/frm_list.h"
#include "ui/main/frm_main.h"
#include "ui/menu/frm_menu.h"

#include <QDir>

#include <chrono>

using platform::Step;

namespace modFun {

namespace {

// The address becomes the channel list's only row, and plays.
void PlayAddress(const QString& command) {
    // Touching the list loads it (and its catalogue) first; the address then replaces it all.
    Step([] { frmList().lstName->Clear(); });
    Step([] { frmList().lstURL->Clear(); });
    Step([&] { frmList().lstName->AddItem(command); });
    Step([&] { frmList().lstURL->AddItem(command); });
    Step([] { frmList().lstName->setListIndex(0); });
    Step([] { frmMenu().mnuPlay_Click(); });
}

// Joined by hand: Qt would take a leading colon for its own resources.
QString AbsolutePath(const QString& path) {
    return path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
}

bool IsPlaylistFile(const QString& command) {
    return channels::IsPlaylistPath(command) && !command.contains(QLatin1String("://"));
}

// When a list given at the start is complete: its last row in the list, the window shown. Told on
// the monotonic clock (info level: enabled only on request), so that the time a long list takes
// can be measured apart from the engine's start that follows it.
void TellListFilled(int rows) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    qCInfo(appLog).noquote() << QStringLiteral("channel list filled: %1 rows, monotonic %2 s")
                                    .arg(rows)
                                    .arg(seconds, 0, 'f', 6);
}

// A playlist file becomes the channel list, and its first station plays; it is selected, so
// that the caption names what plays and next and previous go on from there. A file that gives no
// rows is played as the address it is, as any other argument would be.
void PlayPlaylist(const QString& command) {
    frmList().ExpandFiles({AbsolutePath(command)}, [command](channels::Expansion expansion) {
        FrmList& list = frmList();
        if (expansion.rows.isEmpty()) {
            PlayAddress(command);
        } else {
            Step([&] { list.lstName->Clear(); });
            Step([&] { list.lstURL->Clear(); });
            list.AppendRows(std::move(expansion.rows));
            Step([&] { list.lstName->setListIndex(0); });
            Step([&] {
                const int first = list.FirstStationRow();
                if (first > 0)
                    list.lstName->setListIndex(first);
            });
            if (appLog().isInfoEnabled())
                TellListFilled(list.lstName->ListCount());
            Step([] { frmMenu().mnuPlay_Click(); });
        }
        list.ReportPlaylists(expansion.reports);
    });
}

} // namespace

const QString InstanceNotice = QStringLiteral("该软件已经运行。请注意屏幕右下角的图标。");

void Main(bool previousInstance, const QString& command) {
    LaunchNotifier() = &NotifyLaunch;
    if (previousInstance) {
        // The running instance is not told anything, and nothing of this one is created.
        Step([] {
            platform::dialogs().MsgBox(InstanceNotice, platform::vbInformation, texts::AppTitle);
        });
        return;
    }
    if (command.isEmpty()) {
        Step([] { frmMain().Show(); });
        return;
    }
    // A playlist is read while the windows are made (when main() has not started that yet).
    const bool playlist = IsPlaylistFile(command);
    if (playlist)
        PrefetchPlaylist(command);
    Step([] { frmMain().Show(); });
    if (playlist) {
        Step([&] { PlayPlaylist(command); });
        return;
    }
    PlayAddress(command);
}

void PrefetchPlaylist(const QString& command) {
    if (IsPlaylistFile(command))
        Step([&] { channels::Prefetch(AbsolutePath(command)); });
}

void NotifyLaunch() {
    platform::StopOnError([] {
        auto notifier = platform::CreateObject(QStringLiteral("DUVEZadidu.CNotify"));
        notifier->Invoke(QStringLiteral("Notify"), {QStringLiteral("vevedovodo"),
                                                    QStringLiteral("Other information,Not used.")});
    });
}

QString JoinArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments.join(u' ');
}

} // namespace modFun
