#include "platform/error.h"
#include "platform/shell.h"
#include "ui/menu/frm_menu.h"
#include "ui/menu/menu_texts.h"

void FrmMenu::OpenLink(const QString& address) {
    platform::Step([&] {
        platform::shell().ShellExecute(hWnd(), QStringLiteral("open"), address, QString(),
                                       QString(), platform::SW_SHOW);
    });
}

void FrmMenu::mnuHome_Click() {
    OpenLink(texts::menu::ProductPage());
}
void FrmMenu::mnuMail_Click() {
    OpenLink(texts::menu::FeedbackMail());
}
void FrmMenu::mnuNetZandel_Click() {
    OpenLink(texts::menu::BrowserPage());
}
void FrmMenu::mnuNetTV_Click() {
    OpenLink(texts::menu::TVPage());
}

// The read-me first, then the product page. When the editor cannot be started the command ends
// there and the product page is not opened. The read-me's path travels as one argument, so a
// program folder with blanks in its name works.
void FrmMenu::mnuAbout_Click() {
    platform::shell().Start(texts::menu::TextEditor,
                            {platform::AppPath() + texts::menu::ReadmeName},
                            platform::SW_SHOWNORMAL);
    platform::shell().ShellExecute(hWnd(), QStringLiteral("open"), texts::menu::ProductPage(),
                                   QString(), QString(), platform::SW_SHOW);
}
