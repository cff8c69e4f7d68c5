#pragma once

#include "platform/form.h"

#include <QAction>
#include <QMenu>

// The command layer: never shown, it owns the pop-up menu and one procedure per command, which
// the menu items, the main window's buttons, the channel list and start-up all call.
class FrmMenu : public platform::Form {
    Q_OBJECT
public:
    FrmMenu();

    QMenu* mnuMain;
    QAction* mnuOpen;
    QAction* mnuList;
    QAction* mnuPlay;
    QAction* mnuPause;
    QAction* mnuPrev;
    QAction* mnuNext;
    QAction* mnuFull;
    QMenu* mnuHelp;
    QAction* mnuHome;
    QAction* mnuMail;
    QAction* mnuAbout;
    QAction* mnuNetTV;
    QAction* mnuNetZandel;
    QAction* mnuHide;
    QAction* mnuExit;

    void mnuExit_Click();
    void mnuFull_Click();
    void mnuHide_Click();
    void mnuList_Click();
    void MoveListForm();
    void mnuNetZandel_Click();
    void mnuNetTV_Click();
    void mnuNext_Click();
    void mnuOpen_Click();
    void mnuPause_Click();
    void mnuPlay_Click();
    void mnuPrev_Click();
    void mnuAbout_Click();
    void OpenAddress(const QString& answer);

private:
    void mnuHome_Click();
    void mnuMail_Click();
    void OpenLink(const QString& address);
    QAction* item(QMenu* menu, const char* name, const QString& caption,
                  void (FrmMenu::*command)());
    void separator(QMenu* menu, const char* name);
};

FrmMenu& frmMenu();
platform::FormSlot<FrmMenu>& frmMenuSlot();
