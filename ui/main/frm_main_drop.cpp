#include "platform/error.h"
#include "ui/list/frm_list.h"
#include "ui/main/frm_main.h"

using platform::Step;

void FrmMain::imgMain_OLEDragOver(platform::DataObject& Data, int& effect) {
    effect = Data.GetFormat(platform::vbCFFiles) ? platform::vbDropEffectCopy
                                                 : platform::vbDropEffectNone;
}

// Dropped files replace the channel list and the first one plays at once; a dropped playlist
// becomes its rows, and the first of them that is a station plays. The player is not made visible
// and the caption is not changed: the drop zone is only reachable while the player is still
// hidden.
void FrmMain::imgMain_OLEDragDrop(platform::DataObject& Data) {
    if (!Data.GetFormat(platform::vbCFFiles))
        return;
    QStringList paths = Data.Files();
    paths.removeAll(QString());
    // A drop that names no file would empty the list and leave nothing to play: keep the list.
    if (paths.isEmpty())
        return;
    FrmList& list = frmList();
    list.ExpandFiles(paths, [this, &list](channels::Expansion expansion) {
        // Nothing readable came of it: keep the list, as for a drop without a file.
        if (!expansion.rows.isEmpty()) {
            Step([&] { list.lstName->Clear(); });
            Step([&] { list.lstURL->Clear(); });
            list.AppendRows(std::move(expansion.rows));
            Step([&] { list.lstName->setListIndex(0); });
            Step([&] { mdpMain->setURL(list.lstURL->List(list.FirstStationRow())); });
        }
        list.ReportPlaylists(expansion.reports);
    });
}
