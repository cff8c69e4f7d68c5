#include "ui/main/frm_main.h"

#include "desktop/mod_icon.h"
#include "desktop/window_region.h"
#include "platform/error.h"
#include "platform/popup.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/twips.h"
#include "platform/window_proc.h"
#include "ui/common_texts.h"
#include "ui/main/main_texts.h"
#include "ui/main/notice_pages.h"
#include "ui/menu/frm_menu.h"
#include "ui/menu/menu_texts.h"
#include "ui/skin/hot_zone.h"
#include "ui/skin/skin.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

using platform::Step;
using platform::TwipsRect;

namespace {

// The ground around the computer in the face picture; the outline cuts it away.
constexpr QColor Ground{212, 194, 244};
constexpr QColor LineColour{255, 255, 192};
constexpr QColor LinkColour{192, 255, 192};
constexpr QColor ChannelColour{192, 192, 255};

struct TwipsLine {
    int x1, y1, x2, y2;
};
constexpr TwipsLine FaceLines[] = {
    {360, 1410, 720, 1410}, // Line4
    {420, 1050, 690, 1020}, // Line3
    {390, 690, 690, 660},   // Line2
    {270, 360, 720, 390},   // Line1
};

platform::LabelControl* link(QWidget* parent, QRect area, const QString& caption, QColor colour,
                             const QString& tip) {
    auto* label = new platform::LabelControl(parent, caption, colour);
    label->setGeometry(area);
    label->setToolTip(tip);
    // No accessible name: a label is read out by its caption, which the play commands change.
    label->setAccessibleDescription(tip);
    label->setMouseIcon(skin::HandCursor);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    return label;
}

} // namespace

FrmMain::FrmMain() {
    namespace t = texts::main;
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(t::Caption);
    setAccessibleDescription(texts::AppTitle);
    setWindowIcon(skin::ProgramIcon());
    setFixedSize(platform::ToPixels(9570), platform::ToPixels(8460));

    // Created bottom to top: the drop zone lies under the labels, and the player, once shown,
    // covers both.
    imgMain = new platform::ImageControl(this);
    imgMain->setGeometry(TwipsRect(1650, 660, 6165, 4635));
    lblZDBrowser = link(this, TwipsRect(1665, 675, 4095, 225), t::ZDBrowserCaption, LinkColour,
                        t::ZDBrowserTip);
    lblZDTV = link(this, TwipsRect(6495, 660, 1440, 225), t::ZDTVCaption, LinkColour, t::ZDTVTip);
    lblTV = link(this, TwipsRect(1950, 5460, 3945, 225), t::TVCaption, ChannelColour, t::TVTip);
    imgAbout = HotZone(this, TwipsRect(7320, 5400, 195, 285), t::AboutTip);
    imgFullScreen = HotZone(this, TwipsRect(6870, 5400, 405, 255), t::FullScreenTip);
    imgList = HotZone(this, TwipsRect(6450, 5400, 405, 255), t::ListTip);
    imgPlay = HotZone(this, TwipsRect(5970, 5400, 405, 255), t::PlayTip);
    imgMenu = HotZone(this, TwipsRect(1620, 5400, 255, 270), t::MenuTip);
    imgExit = HotZone(this, TwipsRect(7590, 5400, 255, 270), t::ExitTip);
    imgMenu->setPicture(skin::Source(QStringLiteral("menu_button"), skin::ButtonPictureSize));
    imgExit->setPicture(skin::Source(QStringLiteral("exit_button"), skin::ButtonPictureSize));

    mdpMain = player::CreatePlayer(this);
    mdpMain->setGeometry(TwipsRect(1620, 630, 6225, 4695));
    mdpMain->setAccessibleName(t::PlayerName);
    mdpMain->hide();
    mdpMain->raise();

    setTabOrder(mdpMain, lblTV);
    setTabOrder(lblTV, lblZDTV);
    setTabOrder(lblZDTV, lblZDBrowser);
    connectControls();
}

void FrmMain::connectControls() {
    imgMenu->Click = [] { platform::PopupMenu(*frmMenu().mnuMain); };
    imgPlay->Click = [] { frmMenu().mnuPlay_Click(); };
    imgList->Click = [] { frmMenu().mnuList_Click(); };
    imgFullScreen->Click = [] { frmMenu().mnuFull_Click(); };
    imgExit->Click = [] { frmMenu().mnuExit_Click(); };
    imgAbout->Click = [] { frmMenu().mnuAbout_Click(); };
    lblTV->Click = [] { frmMenu().mnuList_Click(); };
    lblZDTV->Click = [] { frmMenu().mnuNetTV_Click(); };
    lblZDBrowser->Click = [] { frmMenu().mnuNetZandel_Click(); };
    imgMain->setDropHandlers(
        [this](platform::DataObject& Data, int& effect) { imgMain_OLEDragOver(Data, effect); },
        [this](platform::DataObject& Data) { imgMain_OLEDragDrop(Data); });
    // The player's notifications are received and deliberately have no visible effect: the
    // player shows its own state and failures in its control bar.
    connect(mdpMain, &player::PlayerControl::PlayStateChange, this, [](int) {});
    connect(mdpMain, &player::PlayerControl::Error, this, [] {});
    // The channel that plays is the one the caption names; the player lists its sound by it.
    mdpMain->setChannelSource([this] {
        const QString caption = lblTV->Caption();
        return caption.startsWith(texts::menu::ChannelPrefix)
                   ? caption.mid(texts::menu::ChannelPrefix.size())
                   : QString();
    });
}

void FrmMain::Form_Load() {
    Step([this] { noticePages::Open(hWnd(), 1); });
    // Centred in single precision and deliberately not clamped: on a screen smaller than the
    // window the window starts above and left of the screen's corner.
    Step([this] {
        const QRect screen = platform::ScreenRect();
        const float left = (float(platform::ToTwips(screen.width())) - float(Width())) / 2.0f;
        setLeft(float(platform::ToTwips(screen.x())) + left);
    });
    Step([this] {
        const QRect screen = platform::ScreenRect();
        const float top = (float(platform::ToTwips(screen.height())) - float(Height())) / 2.0f;
        setTop(float(platform::ToTwips(screen.y())) + top);
    });
    Step([this] { modIcon::AddTrayIcon(*this, *frmMenu().mnuMain); });
    Step([] { modIcon::SetTrayTip(texts::AppTitle); });
    Step([this] { ApplyWindowRegion(); });
    Step([] { LaunchNotifier()(); });
}

void FrmMain::Form_Unload() {
    Step([this] { noticePages::Open(hWnd(), 2); });
}

void FrmMain::ApplyWindowRegion() {
    const QString path = platform::AppPath() + QStringLiteral("/backbmp.rgn");
    const platform::HRGN region = desktop::LoadRgnData(path);
    platform::SetWindowRgn(hWnd(), region, true);
}

void FrmMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Ground);
    // Drawn from the SVG for the ratio of the surface, so a move to a screen of another scale
    // gets a face of its own instead of a resampled one.
    painter.drawPixmap(QPointF(0, 0), skin::Picture(QStringLiteral("face"), skin::FaceSize,
                                                    platform::PaintRatio(painter)));
    painter.setPen(LineColour);
    for (const TwipsLine& line : FaceLines)
        painter.drawLine(platform::ToPixels(line.x1), platform::ToPixels(line.y1),
                         platform::ToPixels(line.x2), platform::ToPixels(line.y2));
}

void FrmMain::mousePressEvent(QMouseEvent* event) {
    const int button = platform::ButtonOf(event->button());
    const int shift = platform::ShiftOf(event->modifiers());
    const QPointF at = event->position() * double(platform::TwipsPerPixel);
    platform::Dispatch([&] { Form_MouseDown(button, shift, float(at.x()), float(at.y())); });
}

// The menu key opens the command menu, so the menu and its access keys can be reached without
// a mouse; a right-button press already opened it in mousePressEvent.
void FrmMain::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    event->accept();
    platform::Dispatch([] { platform::PopupMenu(*frmMenu().mnuMain); });
}

void FrmMain::Form_MouseDown(int button, int, float, float) {
    Step([] { platform::ReleaseCapture(); });
    Step([this] {
        platform::SendMessage(hWnd(), platform::WM_NCLBUTTONDOWN, platform::HTCAPTION, 0);
    });
    if (button == platform::vbRightButton)
        Step([] { platform::PopupMenu(*frmMenu().mnuMain); });
}

// Closing the window from outside (the window manager, the task bar) ends the program the way the
// exit command does; unloading the main window alone would leave a process with no window.
void FrmMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    platform::Dispatch([] { frmMenu().mnuExit_Click(); });
}

std::function<void()>& LaunchNotifier() {
    static std::function<void()> notifier = [] {};
    return notifier;
}

FrmMain& frmMain() {
    return frmMainSlot().Get();
}

platform::FormSlot<FrmMain>& frmMainSlot() {
    static platform::FormSlot<FrmMain> slot;
    return slot;
}
