#pragma once

#include "channels/expansion.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/list_box.h"

#include <QList>

#include <functional>
#include <memory>

namespace channels {
class PlaylistLoader;
}

// The channel list: the shown names and the hidden addresses, kept row for row, on a skinned
// frame laid over the player's area.
class FrmList : public platform::Form {
    Q_OBJECT
public:
    FrmList();
    ~FrmList() override;

    platform::ImageControl* imgList;
    platform::ListBox* lstURL;
    platform::ListBox* lstName;
    platform::ImageControl* imgOK;
    platform::ImageControl* imgClose;
    QList<platform::ImageControl*> imgFun;

    QString CategoryMark;
    QString StationIndent;

    void imgOK_Click();

    // Rows for dropped or given files: playlists expand in place, any other file is one row.
    // `use` runs at once when no playlist has to be read and no earlier reading is under way,
    // otherwise once the files are read, in the order the requests were made.
    using RowsHandler = std::function<void(channels::Expansion)>;
    void ExpandFiles(const QStringList& paths, RowsHandler use);
    bool ReadingPlaylists() const;
    // Both lists take the rows together, so they are row for row whenever anyone looks.
    void AppendRows(channels::Rows&& rows);
    // The first row that has an address of its own rather than a category's mark; -1 if none.
    int FirstStationRow() const;
    // One notice for every playlist that did not come through whole; nothing when all did.
    void ReportPlaylists(const QList<channels::FileReport>& reports);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Form_Load() override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillChannelList();
    void LoadChannelFolder();
    QStringView SearchName(QStringView text) const;
    void Form_Resize();
    void imgClose_Click();
    void imgFun_Click(int Index);
    void imgList_MouseDown(int button, int shift, float x, float y);
    void lstName_Click();
    void lstName_DblClick();
    void lstName_OLEDragOver(platform::DataObject& Data, int& effect);
    void lstName_OLEDragDrop(platform::DataObject& Data);

    std::unique_ptr<channels::PlaylistLoader> loader_;
};

FrmList& frmList();
platform::FormSlot<FrmList>& frmListSlot();
