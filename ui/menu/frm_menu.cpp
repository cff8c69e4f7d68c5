/*
 * Builds the command layer's pop-up menu in the order it is shown, with a help submenu under it.
 * Every item is wired to its command procedure through one helper, which logs the command name at
 * debug level and runs the procedure through platform::Dispatch. Items and separators each carry
 * an object name. The single form lives in a function-local slot that frmMenu() reaches.
 */
#include "ui/menu/frm_menu.h"

#include "platform/error.h"
#include "ui/log.h"
#include "ui/main/main_texts.h"

FrmMenu::FrmMenu() {
    setWindowTitle(texts::main::Caption);
    mnuMain = new QMenu(QStringLiteral("mnuMain"), this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));

    // The "&" in each caption marks the item's access key.
    mnuOpen = item(mnuMain, "mnuOpen", QStringLiteral("打开媒体URL(&O)"), &FrmMenu::mnuOpen_Click);
    mnuList = item(mnuMain, "mnuList", QStringLiteral("打开频道列表(&L)"), &FrmMenu::mnuList_Click);
    separator(mnuMain, "mnuasdfawer");
    mnuPlay = item(mnuMain, "mnuPlay", QStringLiteral("播放(&P)"), &FrmMenu::mnuPlay_Click);
    mnuPause = item(mnuMain, "mnuPause", QStringLiteral("暂停(&U)"), &FrmMenu::mnuPause_Click);
    separator(mnuMain, "mnuLineP");
    mnuPrev = item(mnuMain, "mnuPrev", QStringLiteral("前一频道(&B)"), &FrmMenu::mnuPrev_Click);
    mnuNext = item(mnuMain, "mnuNext", QStringLiteral("后一频道(&N)"), &FrmMenu::mnuNext_Click);
    separator(mnuMain, "mnuLineA");
    mnuFull = item(mnuMain, "mnuFull", QStringLiteral("全屏(&S)"), &FrmMenu::mnuFull_Click);
    separator(mnuMain, "mnuLine5");
    // The submenu is created by and belongs to mnuMain. Its items are added to it, not to the main
    // menu.
    mnuHelp = mnuMain->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHome = item(mnuHelp, "mnuHome", QStringLiteral("软件主页(&P)"), &FrmMenu::mnuHome_Click);
    mnuMail = item(mnuHelp, "mnuMail", QStringLiteral("意见反馈(&M)"), &FrmMenu::mnuMail_Click);
    separator(mnuHelp, "mnulineiuhkjn");
    mnuAbout = item(mnuHelp, "mnuAbout", QStringLiteral("关于(&A)"), &FrmMenu::mnuAbout_Click);
    separator(mnuMain, "mnuLinelaa");
    mnuNetTV =
        item(mnuMain, "mnuNetTV", QStringLiteral("Zandel网络电视"), &FrmMenu::mnuNetTV_Click);
    mnuNetZandel =
        item(mnuMain, "mnuNetZandel", QStringLiteral("Zandel浏览器"), &FrmMenu::mnuNetZandel_Click);
    separator(mnuMain, "mnuLineE");
    mnuHide = item(mnuMain, "mnuHide", QStringLiteral("隐藏(&H)"), &FrmMenu::mnuHide_Click);
    mnuExit = item(mnuMain, "mnuExit", QStringLiteral("退出(&E)"), &FrmMenu::mnuExit_Click);
}

// The raw name pointer is kept in the connection for the debug log, so it must stay valid as long
// as the action does. Every caller here passes a string literal.
QAction* FrmMenu::item(QMenu* menu, const char* name, const QString& caption,
                       void (FrmMenu::*command)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, name, command] {
        qCDebug(uiLog) << "menu command" << name;
        // The command runs as a member pointer on this form, by way of Dispatch.
        platform::Dispatch([this, command] { (this->*command)(); });
    });
    return action;
}

void FrmMenu::separator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

FrmMenu& frmMenu() {
    return frmMenuSlot().Get();
}

// The slot is made on the first call and shared by every later one.
platform::FormSlot<FrmMenu>& frmMenuSlot() {
    static platform::FormSlot<FrmMenu> slot;
    return slot;
}
