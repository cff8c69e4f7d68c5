#pragma once

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/list_box.h"

#include <QList>

// The channel list: the shown names and the hidden addresses, kept row for row, on a skinned
// frame laid over the player's area.
class FrmList : public platform::Form {
    Q_OBJECT
public:
    FrmList();

    platform::ImageControl* imgList;
    platform::ListBox* lstURL;
    platform::ListBox* lstName;
    platform::ImageControl* imgOK;
    platform::ImageControl* imgClose;
    QList<platform::ImageControl*> imgFun;

    QString CategoryMark;
    QString StationIndent;

    void imgOK_Click();

protected:
    void Form_Load() override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillChannelList();
    void Form_Resize();
    void imgClose_Click();
    void imgFun_Click(int Index);
    void imgList_MouseDown(int button, int shift, float x, float y);
    void lstName_Click();
    void lstName_DblClick();
    void lstName_OLEDragOver(platform::DataObject& Data, int& effect);
    void lstName_OLEDragDrop(platform::DataObject& Data);
};

FrmList& frmList();
platform::FormSlot<FrmList>& frmListSlot();
