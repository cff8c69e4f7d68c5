/*
 * Builds each test's world around the real windows. SetUp clears the shared journal and installs a
 * fake for every outside service: shell, dialogs, tray backend, player factory, screen rectangle,
 * popup menus, the last-form hook and the notifier component. The fixture keeps raw pointers and
 * counters in its fields for the checks. TearDown unloads every form and delivers pending deferred
 * deletes while the fakes are still installed, then resets each hook to empty.
 */
#pragma once

#include "app/mod_fun.h"
#include "fakes.h"
#include "platform/form.h"
#include "platform/popup.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "ui/list/frm_list.h"
#include "ui/main/frm_main.h"
#include "ui/main/notice_pages.h"
#include "ui/menu/frm_menu.h"

#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

// The real windows and commands with fakes for everything outside the program.
class AppTest : public ::testing::Test {
protected:
    static inline const QString NoticeHost = QStringLiteral("www.tavro.net");

    void SetUp() override {
        // The journal is one process-wide object, so entries left by the previous test would
        // otherwise mix into this test's order checks.
        Journal::get().entries.clear();
        // As start-up hands it to the main window.
        LaunchNotifier() = &modFun::NotifyLaunch;
        // A packager's real host: the notice pages open as designed. The default build's
        // reserved host, which opens none, has tests of its own.
        noticePages::SetHost(NoticeHost);
        // Each fake is created, its raw pointer is kept for the test's checks, and the unique_ptr
        // is moved into the platform, which holds the fake from here on.
        auto shellFake = std::make_unique<FakeShell>();
        shell = shellFake.get();
        platform::InstallShell(std::move(shellFake));
        auto dialogsFake = std::make_unique<FakeDialogs>();
        dialogs = dialogsFake.get();
        platform::InstallDialogs(std::move(dialogsFake));
        auto trayFake = std::make_unique<FakeNotifyIcon>();
        tray = trayFake.get();
        platform::InstallNotifyIconBackend(std::move(trayFake));
        // Records each player it makes in `player`, so the field points at the latest one, owned
        // by its parent widget, and stays null until some window asks for a player.
        player::SetPlayerFactory([this](QWidget* parent) {
            player = new FakePlayer(parent);
            return player;
        });
        // The lambda reads the field at each call, so a test may change `screen` after SetUp and
        // the program sees the new rectangle.
        platform::SetScreenRectSource([this] { return screen; });
        // Popup menus never open: each one is journalled by its object name and counted instead.
        platform::SetPopupMenuHandler([this](QMenu& menu, QPoint) {
            Journal::get().add(QStringLiteral("popup ") + menu.objectName());
            ++popups;
        });
        platform::SetLastFormUnloadedHandler([this] { ++lastFormUnloaded; });
        // Every instance made shares the one `notifier` Record, so calls from successive notifiers
        // add up in it and `created` counts the instances.
        platform::RegisterComponent(QStringLiteral("DUVEZadidu.CNotify"), [this] {
            ++notifier.created;
            return std::make_unique<FakeNotifier>(notifier);
        });
    }

    void TearDown() override {
        platform::UnloadAllForms();
        // Deletions requested with deleteLater while the forms unload run here, before the hooks
        // and fakes they may still reach are removed below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::SetPopupMenuHandler({});
        platform::SetScreenRectSource({});
        platform::RegisterComponent(QStringLiteral("DUVEZadidu.CNotify"), {});
        player::SetPlayerFactory({});
        platform::InstallShell(nullptr);
        platform::InstallDialogs(nullptr);
        platform::InstallNotifyIconBackend(nullptr);
        platform::SetAppPath(QString());
        noticePages::SetHost(QString());
    }

    QStringList journal() const { return Journal::get().entries; }
    // Keeps the entries in journal order; for example, the prefix "shell." picks out both the
    // shell.open and the shell.start entries.
    QStringList journalMatching(const QString& prefix) const {
        QStringList matching;
        for (const QString& entry : Journal::get().entries)
            if (entry.startsWith(prefix))
                matching.append(entry);
        return matching;
    }

    FakeShell* shell = nullptr;
    FakeDialogs* dialogs = nullptr;
    FakeNotifyIcon* tray = nullptr;
    FakePlayer* player = nullptr;
    FakeNotifier::Record notifier;
    QRect screen{0, 0, 1280, 1024};
    int popups = 0;
    int lastFormUnloaded = 0;
};
