#include "desktop/mod_icon.h"
#include "platform/error.h"
#include "platform/notify_icon.h"
#include "ui/list/frm_list.h"
#include "ui/main/frm_main.h"
#include "ui/menu/frm_menu.h"

using platform::Step;

void FrmMenu::mnuList_Click() {
    // Placed before it is mapped as well: some window managers (weston's) ignore a move made
    // after the map, and the list would not dock over the player there.
    if (!frmListSlot().IsLoaded() || !frmList().isVisible())
        Step([this] { MoveListForm(); });
    Step([] { frmList().Show(&frmMain()); });
    Step([this] { MoveListForm(); });
}

// Lays the list window exactly over the player's area, at the player's size. The player's offset
// is added to the main window's outer corner; the main window has no frame to allow for.
void FrmMenu::MoveListForm() {
    Step([] { frmList().setTop(float(frmMain().mdpMain->Top()) + float(frmMain().Top())); });
    Step([] { frmList().setLeft(float(frmMain().mdpMain->Left()) + float(frmMain().Left())); });
    Step([] { frmList().setWidth(frmMain().mdpMain->Width()); });
    Step([] { frmList().setHeight(frmMain().mdpMain->Height()); });
}

void FrmMenu::mnuFull_Click() {
    Step([] { frmMain().mdpMain->setFullScreen(true); });
}

// Where the desktop has no tray, a hidden window could never be brought back: it goes to the
// task bar instead, and the task bar, the media controls or a second start restore it.
void FrmMenu::mnuHide_Click() {
    bool tray = true;
    Step([&] { tray = platform::NotifyIconHostPresent(); });
    if (tray)
        Step([] { frmMain().Hide(); });
    else
        Step([] { frmMain().showMinimized(); });
    Step([] { frmList().Hide(); });
}

// Exit ends the program only by unloading its windows. Every step runs even if one before it
// failed: an exit that stopped half-way would leave a process behind with no way to end it.
void FrmMenu::mnuExit_Click() {
    Step([] { modIcon::RemoveTrayIcon(); });
    Step([] { frmMenuSlot().UnloadIfLoaded(); });
    Step([] { frmListSlot().UnloadIfLoaded(); });
    Step([] { frmMainSlot().UnloadIfLoaded(); });
}
