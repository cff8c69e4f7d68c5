#include "desktop/mod_icon.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/text.h"
#include "ui/common_texts.h"
#include "ui/list/frm_list.h"
#include "ui/main/frm_main.h"
#include "ui/menu/frm_menu.h"
#include "ui/menu/menu_texts.h"

using platform::Step;

// Play takes its address only from the hidden address list, at the row selected in the shown
// list. It makes no test of its own: a category row hands the player its marker and an empty
// selection an empty address, which the player reports as it sees fit.
void FrmMenu::mnuPlay_Click() {
    Step([] { frmMain().mdpMain->setVisible(true); });
    Step([] {
        FrmList& list = frmList();
        frmMain().mdpMain->setURL(list.lstURL->List(list.lstName->ListIndex()));
    });
    Step([] {
        frmMain().lblTV->setCaption(texts::menu::ChannelPrefix +
                                    platform::Trim(frmList().lstName->Text()));
    });
    Step([] { frmMain().mdpMain->controls().play(); });
    Step([] { modIcon::SetTrayTip(frmMain().lblTV->Caption()); });
}

void FrmMenu::mnuPause_Click() {
    Step([] { frmMain().mdpMain->controls().pause(); });
}

// Next and previous step over every row, category rows included, and wrap at both ends.
void FrmMenu::mnuNext_Click() {
    int count = 0;
    Step([&] { count = frmList().lstName->ListCount(); });
    if (count < 1)
        return;
    Step([&] {
        platform::ListBox& names = *frmList().lstName;
        const int index = names.ListIndex();
        names.setListIndex(index == count - 1 ? 0 : index + 1);
    });
    mnuPlay_Click();
}

void FrmMenu::mnuPrev_Click() {
    // No row selected asks for row -2, which the list refuses; play then runs with no selection.
    Step([] {
        platform::ListBox& names = *frmList().lstName;
        const int index = names.ListIndex();
        names.setListIndex(index == 0 ? names.ListCount() - 1 : index - 1);
    });
    mnuPlay_Click();
}

// Open address stops at its first failure; a typed address never joins the channel list.
void FrmMenu::mnuOpen_Click() {
    platform::StopOnError([this] {
        OpenAddress(
            platform::dialogs().InputBox(texts::menu::OpenPrompt, texts::AppTitle, QString()));
    });
}

// The open-address command once it has its answer; the desktop's media controls give theirs.
void FrmMenu::OpenAddress(const QString& answer) {
    platform::StopOnError([&] {
        const QString address = platform::Trim(answer);
        if (address.isEmpty())
            return;
        FrmMain& main = frmMain();
        main.mdpMain->setVisible(true);
        main.mdpMain->setURL(address);
        main.lblTV->setCaption(texts::menu::TemporaryChannel);
        main.mdpMain->controls().play();
        modIcon::SetTrayTip(main.lblTV->Caption());
    });
}
