/*
 * Turns dropped or folder-found paths into rows for the channel list and reports the playlists
 * that did not read in whole. Plain files are expanded at once, while a playlist in the batch, or
 * a read already under way, sends the batch through a loader that is made on first need and kept.
 * The loader's result reaches the caller's handler through platform::Dispatch. The rows go into
 * the name and address lists side by side, and one notice for every troubled file is queued on the
 * event loop. The folder load drops its rows if the list was cleared while the folder was being
 * read.
 */
#include "channels/playlist_loader.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/memory.h"
#include "ui/common_texts.h"
#include "ui/list/frm_list.h"
#include "ui/list/list_texts.h"

#include <QDir>
#include <QMetaObject>

#include <algorithm>

using platform::Step;

namespace {

// Rows from which the memory that reading them took is handed back at once.
constexpr qsizetype LargeList = 10000;

// Each problem has its own text. None gives an empty string, so the report line then ends right
// after the colon.
QString ReasonText(channels::Problem problem) {
    namespace t = texts::list;
    switch (problem) {
    case channels::Problem::Missing:
        return t::PlaylistMissing;
    case channels::Problem::CannotOpen:
        return t::PlaylistCannotOpen;
    case channels::Problem::NotAFile:
        return t::PlaylistNotAFile;
    case channels::Problem::TooLarge:
        return t::PlaylistTooLarge;
    case channels::Problem::ReadFailed:
        return t::PlaylistReadFailed;
    case channels::Problem::NoChannels:
        return t::PlaylistNoChannels;
    case channels::Problem::LineTooLong:
        return t::EntryLineTooLong;
    case channels::Problem::NotAnAddress:
        return t::EntryNotAnAddress;
    case channels::Problem::None:
        break;
    }
    return QString();
}

QString ReportLine(const channels::FileReport& report) {
    QString reason;
    if (report.problem != channels::Problem::None) {
        reason = ReasonText(report.problem);
    } else if (!report.skipped.isEmpty()) {
        const channels::SkippedEntry& first = report.skipped.front();
        reason = texts::list::EntriesSkipped.arg(report.skipped.size())
                     .arg(first.line)
                     .arg(ReasonText(first.problem),
                          report.skipped.size() > 1 ? texts::list::MoreSkipped : QString());
    }
    // The path is shown with the platform's own separators and joined to the reason by a
    // full-width colon.
    return QDir::toNativeSeparators(report.path) + QStringLiteral("：") + reason;
}

} // namespace

void FrmList::ExpandFiles(const QStringList& paths, RowsHandler use) {
    const bool anyPlaylist = std::any_of(paths.begin(), paths.end(), channels::IsPlaylistPath);
    // While the loader is busy, even a batch without playlists goes through it instead of being
    // answered here at once.
    if (!anyPlaylist && !ReadingPlaylists()) {
        use(channels::ExpandPaths(paths, CategoryMark, StationIndent));
        return;
    }
    if (!loader_)
        loader_ = std::make_unique<channels::PlaylistLoader>();
    loader_->Expand(paths, CategoryMark, StationIndent,
                    [use = std::move(use)](channels::Expansion expansion) {
                        // The count is taken before the rows are moved into the handler, which
                        // leaves the expansion emptied.
                        const bool large = expansion.rows.count() >= LargeList;
                        platform::Dispatch([&] { use(std::move(expansion)); });
                        // Memory is handed back only after the handler has run, and only for 10000
                        // rows or more.
                        if (large)
                            platform::ReturnFreedMemory();
                    });
}

// False while no loader has been made yet.
bool FrmList::ReadingPlaylists() const {
    return loader_ && loader_->Busy();
}

// Row i of the names pairs with row i of the addresses, so both lists take their rows from the
// same expansion, each in its own step.
void FrmList::AppendRows(channels::Rows&& rows) {
    Step([&] { lstName->AddRows(std::move(rows.names)); });
    Step([&] { lstURL->AddRows(std::move(rows.addresses)); });
}

int FrmList::FirstStationRow() const {
    // The search stops at the shorter list, so lists of unequal length are never read past their
    // end.
    const int count = std::min(lstName->ListCount(), lstURL->ListCount());
    for (int row = 0; row < count; ++row)
        if (lstURL->List(row) != CategoryMark)
            return row;
    // Returned when both lists are empty or every row carries the category mark.
    return -1;
}

// Shown after the rows are in, from the event loop: the notice waits for the viewer while the
// list it talks about is already there to see.
void FrmList::ReportPlaylists(const QList<channels::FileReport>& reports) {
    // No reports means no notice at all.
    if (reports.isEmpty())
        return;
    // The heading comes first, then one line per file in the order of the reports.
    QStringList lines = {texts::list::PlaylistNotice};
    for (const channels::FileReport& report : reports)
        lines.append(ReportLine(report));
    // The text is joined now and held by value, so the queued call no longer needs the reports.
    QMetaObject::invokeMethod(
        this,
        [text = lines.join(u'\n')] {
            platform::Dispatch([&] {
                platform::dialogs().MsgBox(text, platform::vbInformation, texts::AppTitle);
            });
        },
        Qt::QueuedConnection);
}

// The viewer keeps channel lists by putting them in a folder; their rows follow the catalogue.
// The folder itself is only listed here: the files are read away from the window.
void FrmList::LoadChannelFolder() {
    const QStringList playlists = channels::FolderPlaylists(channels::ChannelFolder());
    if (playlists.isEmpty())
        return;
    // The clear count is recorded before the read. If the list was cleared in the meantime, for
    // example by a drop that replaced it, these rows would mix with the new list, so they are
    // dropped. The notice is still shown.
    const quint64 clears = lstName->Clears();
    ExpandFiles(playlists, [this, clears](channels::Expansion expansion) {
        if (lstName->Clears() == clears)
            AppendRows(std::move(expansion.rows));
        ReportPlaylists(expansion.reports);
    });
}
