#include "ui/list/frm_list.h"

#include "channels/playlist_loader.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/twips.h"
#include "platform/window_proc.h"
#include "ui/common_texts.h"
#include "ui/list/list_texts.h"
#include "ui/menu/frm_menu.h"
#include "ui/skin/hot_zone.h"
#include "ui/skin/skin.h"

#include <QCloseEvent>
#include <QKeyEvent>

using platform::Step;
using platform::TwipsRect;

FrmList::FrmList() {
    namespace t = texts::list;
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(platform::ToPixels(6225), platform::ToPixels(4695));
    setAccessibleName(t::WindowName);
    setAccessibleDescription(texts::AppTitle);

    imgList = new platform::ImageControl(this);
    imgList->setGeometry(TwipsRect(0, 0, 6225, 4680));
    // Drawn for the window's size when it is shown, not stretched from the picture's own size.
    imgList->setStretch(true);
    imgList->setPicture(skin::Source(QStringLiteral("list_background"), skin::ListBackgroundSize));

    lstURL = new platform::ListBox(this);
    lstURL->setGeometry(TwipsRect(3060, 1560, 2025, 1650));
    lstURL->hide();

    lstName = new platform::ListBox(this);
    lstName->setGeometry(TwipsRect(120, 240, 5985, 3840));
    lstName->setToolTip(t::NameTip);
    lstName->setAccessibleName(t::ListName);
    lstName->setAccessibleDescription(t::NameTip);
    lstName->setFrameShape(QFrame::NoFrame);
    QPalette colours = lstName->palette();
    colours.setColor(QPalette::Base, QColor(0, 0, 0));
    colours.setColor(QPalette::Text, QColor(255, 255, 192));
    lstName->setPalette(colours);

    imgOK = HotZone(this, TwipsRect(5370, 4170, 345, 315), t::OKTip);
    imgClose = HotZone(this, TwipsRect(5820, 4170, 345, 315), t::CloseTip);
    imgClose->setAccessibleDescription(t::CloseDescription);
    imgFun.append(HotZone(this, TwipsRect(6000, 30, 195, 165), t::FunTip));

    setTabOrder(lstName, lstURL);

    lstName->installEventFilter(this);
    lstName->SearchName = [this](QStringView text) { return SearchName(text); };
    lstName->Click = [this] { lstName_Click(); };
    lstName->DblClick = [this] { lstName_DblClick(); };
    lstName->setDropHandlers(
        [this](platform::DataObject& Data, int& effect) { lstName_OLEDragOver(Data, effect); },
        [this](platform::DataObject& Data) { lstName_OLEDragDrop(Data); });
    imgOK->Click = [this] { imgOK_Click(); };
    imgClose->Click = [this] { imgClose_Click(); };
    imgFun[0]->Click = [this] { imgFun_Click(0); };
    imgList->MouseDown = [this](int button, int shift, float x, float y) {
        imgList_MouseDown(button, shift, x, y);
    };
}

FrmList::~FrmList() = default;

// The load fills the catalogue and selects the first row. It hands the player nothing: the first
// row is a category, whose address is only the category marker. The viewer's own playlists follow
// the catalogue once they are read.
void FrmList::Form_Load() {
    Step([this] { FillChannelList(); });
    Step([this] { lstName->setListIndex(0); });
    Step([this] { LoadChannelFolder(); });
}

// Enter does what the check mark does and Escape what the cross does, as in any dialog.
bool FrmList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lstName || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        platform::Dispatch([this] { imgOK_Click(); });
        return true;
    case Qt::Key_Escape:
        platform::Dispatch([this] { imgClose_Click(); });
        return true;
    default:
        return false;
    }
}

// What typing is matched against: a row's name without the station indent or the category mark.
QStringView FrmList::SearchName(QStringView text) const {
    for (const QString& prefix : {StationIndent, CategoryMark})
        if (!prefix.isEmpty() && text.startsWith(prefix))
            return text.sliced(prefix.size());
    return text;
}

void FrmList::resizeEvent(QResizeEvent*) {
    platform::Dispatch([this] { Form_Resize(); });
}

void FrmList::Form_Resize() {
    imgList->setGeometry(0, 0, width(), height());
}

void FrmList::lstName_Click() {
    Step([this] { lstURL->setListIndex(lstName->ListIndex()); });
}

void FrmList::lstName_DblClick() {
    imgOK_Click();
}

// Category rows are refused with a notice; any row whose text holds the category marker counts
// as one, a dropped path included.
void FrmList::imgOK_Click() {
    QString text;
    Step([&] { text = lstName->Text(); });
    if (text.contains(CategoryMark)) {
        Step([] {
            platform::dialogs().MsgBox(texts::list::ChooseStation, platform::vbInformation,
                                       texts::AppTitle);
        });
        return;
    }
    Step([] { frmMenu().mnuPlay_Click(); });
    Step([this] { Hide(); });
}

void FrmList::imgClose_Click() {
    Hide();
}

void FrmList::imgFun_Click(int) {
    Hide();
}

void FrmList::imgList_MouseDown(int, int, float, float) {
    Step([] { platform::ReleaseCapture(); });
    Step([this] {
        platform::SendMessage(hWnd(), platform::WM_NCLBUTTONDOWN, platform::HTCAPTION, 0);
    });
}

void FrmList::lstName_OLEDragOver(platform::DataObject& Data, int& effect) {
    effect = Data.GetFormat(platform::vbCFFiles) ? platform::vbDropEffectCopy
                                                 : platform::vbDropEffectNone;
}

// Dropped files join the end of the list as playable rows, and dropped playlists as their rows;
// the selection stays and nothing plays. Rows read for a list that was replaced meanwhile are
// not added to the new one.
void FrmList::lstName_OLEDragDrop(platform::DataObject& Data) {
    if (!Data.GetFormat(platform::vbCFFiles))
        return;
    const quint64 clears = lstName->Clears();
    ExpandFiles(Data.Files(), [this, clears](channels::Expansion expansion) {
        if (lstName->Clears() == clears)
            AppendRows(std::move(expansion.rows));
        ReportPlaylists(expansion.reports);
    });
}

// Closing the list from outside only hides it, as its own close buttons do.
void FrmList::closeEvent(QCloseEvent* event) {
    event->ignore();
    platform::Dispatch([this] { Hide(); });
}

FrmList& frmList() {
    return frmListSlot().Get();
}

platform::FormSlot<FrmList>& frmListSlot() {
    static platform::FormSlot<FrmList> slot;
    return slot;
}
