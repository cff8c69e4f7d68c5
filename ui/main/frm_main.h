#pragma once

#include "platform/controls.h"
#include "platform/form.h"
#include "player/player_control.h"

#include <functional>

// The skinned main window: the face picture with invisible hot zones over its painted buttons,
// three labels, and the player in the computer's screen.
class FrmMain : public platform::Form {
    Q_OBJECT
public:
    FrmMain();

    player::PlayerControl* mdpMain;
    platform::LabelControl* lblZDBrowser;
    platform::LabelControl* lblZDTV;
    platform::LabelControl* lblTV;
    platform::ImageControl* imgAbout;
    platform::ImageControl* imgFullScreen;
    platform::ImageControl* imgList;
    platform::ImageControl* imgPlay;
    platform::ImageControl* imgMain;
    platform::ImageControl* imgMenu;
    platform::ImageControl* imgExit;

protected:
    void Form_Load() override;
    void Form_Unload() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_MouseDown(int button, int shift, float x, float y);
    void ApplyWindowRegion();
    void imgMain_OLEDragOver(platform::DataObject& Data, int& effect);
    void imgMain_OLEDragDrop(platform::DataObject& Data);
    void connectControls();
};

// The last step of the main window's load: announcing the launch is start-up's business, which
// hands the window its procedure before the window is first loaded.
std::function<void()>& LaunchNotifier();

FrmMain& frmMain();
platform::FormSlot<FrmMain>& frmMainSlot();
