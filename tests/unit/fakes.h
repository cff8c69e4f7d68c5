/*
 * Stands in for the player and for the platform services the program reaches outside itself. Every
 * fake writes an entry into the one Journal as it is called, so a test can check the order of
 * calls across fakes. Each fake also keeps its own record of arguments for detailed checks. Four
 * of the fakes can be made to throw platform::Error: through a named member of FakePlayer, a flag
 * on the shell, a flag in the notifier's shared Record, or a set of tray messages.
 */
#pragma once

#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/notify_icon.h"
#include "platform/shell.h"
#include "player/player_control.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <set>
#include <vector>

// One journal for every fake, so tests can check the order of calls across them.
struct Journal {
    QStringList entries;
    void add(const QString& entry) { entries.append(entry); }
    // A function-local static, built on first use and shared by every fake and test in the
    // process.
    static Journal& get() {
        static Journal journal;
        return journal;
    }
};

// One object plays both roles: controls() returns itself, so play and pause through the controls
// reach the same counters and journal as the control's own setters.
class FakePlayer final : public player::PlayerControl, public player::PlayerControls {
public:
    explicit FakePlayer(QWidget* parent) : PlayerControl(parent) {}

    // The failure check comes first, so a throwing setURL leaves the address and urlSets unchanged
    // and writes no journal entry.
    void setURL(const QString& url) override {
        fail("URL");
        url_ = url;
        ++urlSets;
        Journal::get().add(QStringLiteral("player.URL=") + url);
    }
    QString URL() const override { return url_; }
    PlayerControls& controls() override { return *this; }
    void setFullScreen(bool on) override {
        fail("fullScreen");
        fullScreen_ = on;
        Journal::get().add(QStringLiteral("player.fullScreen=%1").arg(on));
    }
    bool fullScreen() const override { return fullScreen_; }
    int volume() const override { return volume_; }
    // Unlike the other setters, this one has no failure switch, and it emits VolumeChange even
    // when the value is unchanged.
    void setVolume(int volume) override {
        volume_ = volume;
        Journal::get().add(QStringLiteral("player.volume=%1").arg(volume));
        emit VolumeChange(volume);
    }
    bool hasVideo() const override { return hasVideo_; }
    // What the real player reports as a stream goes through its states.
    void report(int state, bool video) {
        // VideoChange fires only when the flag flips, while PlayStateChange fires on every report
        // and after it. For example, report(3, true) on a new player emits VideoChange(true) and
        // then PlayStateChange(3).
        if (video != hasVideo_) {
            hasVideo_ = video;
            emit VideoChange(video);
        }
        emit PlayStateChange(state);
    }
    void play() override {
        fail("play");
        ++plays;
        Journal::get().add(QStringLiteral("player.play"));
    }
    void pause() override {
        fail("pause");
        ++pauses;
        Journal::get().add(QStringLiteral("player.pause"));
    }
    void stop() override {
        fail("stop");
        Journal::get().add(QStringLiteral("player.stop"));
    }

    QString failing; // the member that throws, to test how callers pass over failures
    int urlSets = 0;
    int plays = 0;
    int pauses = 0;

private:
    void fail(const char* member) const {
        // Matches by member name; for example, failing = "play" makes only play() throw, while
        // pause and the setters go on normally.
        if (failing == QLatin1String(member))
            throw platform::Error(QStringLiteral("player failure"));
    }
    QString url_;
    bool fullScreen_ = false;
    int volume_ = 50;
    bool hasVideo_ = false;
};

class FakeShell final : public platform::Shell {
public:
    struct Call {
        QString verb, file, parameters, directory;
        int showMode;
    };
    bool ShellExecute(qintptr, const QString& verb, const QString& file, const QString& parameters,
                      const QString& directory, int showMode) override {
        // The journal entry and onOpen both come before the failure, so a failing open is still
        // seen in the journal but never lands in `opened`.
        Journal::get().add(QStringLiteral("shell.open ") + file);
        if (onOpen)
            onOpen(file);
        if (failOpen)
            throw platform::Error(QStringLiteral("shell failure"));
        opened.push_back({verb, file, parameters, directory, showMode});
        return true;
    }
    void Start(const QString& program, const QStringList& arguments, int showMode) override {
        // The arguments are joined by '|'; for example, program x with {a, b} is journalled as
        // "shell.start x a|b".
        Journal::get().add(QStringLiteral("shell.start ") + program + u' ' + arguments.join(u'|'));
        if (failStart)
            throw platform::Error(QStringLiteral("cannot start"));
        started.push_back({program, arguments, showMode});
    }
    struct Started {
        QString program;
        QStringList arguments;
        int showMode;
    };
    std::vector<Call> opened;
    std::vector<Started> started;
    std::function<void(const QString&)> onOpen; // sees the program's state at the moment of a call
    bool failOpen = false;
    bool failStart = false;
};

class FakeDialogs final : public platform::Dialogs {
public:
    struct Message {
        QString prompt;
        int style;
        QString title;
    };
    void MsgBox(const QString& prompt, int style, const QString& title) override {
        Journal::get().add(QStringLiteral("msgbox ") + prompt);
        messages.push_back({prompt, style, title});
    }
    QString InputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override {
        // Inputs reuse Message with style 0 and carry the title and default joined as
        // title|default.
        inputs.push_back({prompt, 0, title + u'|' + defaultText});
        // Answers are handed out in the order queued; once the queue is empty, each InputBox
        // returns a null string.
        if (answers.empty())
            return QString();
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<Message> messages;
    std::vector<Message> inputs; // prompt, and title|default in `title`
    std::deque<QString> answers;
};

// Writes into a Record owned by the caller, which must outlive the fake, so counts and calls
// survive each instance and several instances share one record.
class FakeNotifier final : public platform::Dispatchable {
public:
    struct Record {
        int created = 0;
        QStringList calls;
        bool fail = false;
    };
    explicit FakeNotifier(Record& record) : record_(record) {}
    void Invoke(const QString& method, const QStringList& arguments) override {
        Journal::get().add(QStringLiteral("notifier.") + method);
        // The entry is journalled before the failure, so a failing call appears in the journal but
        // not in record.calls.
        if (record_.fail)
            throw platform::Error(QStringLiteral("notifier failure"));
        // For example, Invoke("Show", {"a", "b"}) records "Show(a,b)".
        record_.calls.append(method + u'(' + arguments.join(u',') + u')');
    }

private:
    Record& record_;
};

// The tray: records every Shell_NotifyIcon call with a copy of the record as it was then.
class FakeNotifyIcon final : public platform::NotifyIconBackend {
public:
    struct Call {
        platform::UINT message;
        platform::NOTIFYICONDATA data;
    };
    bool NotifyIcon(platform::UINT message, const platform::NOTIFYICONDATA& data) override {
        // Messages 0, 1 and 2 are journalled as add, modify and delete, and any other value as
        // tray.unknown.
        const char* names[] = {"add", "modify", "delete"};
        Journal::get().add(QStringLiteral("tray.") +
                           QLatin1String(message < 3 ? names[message] : "unknown"));
        // The call is recorded and onCall runs before the failure check, so a failing message
        // still appears in `calls` with a copy of its record.
        calls.push_back({message, data});
        if (onCall)
            onCall(message);
        if (failing.count(message))
            throw platform::Error(QStringLiteral("tray failure"));
        return true;
    }
    bool HostPresent() override { return hostPresent; }
    std::vector<Call> calls;
    std::function<void(platform::UINT)> onCall;
    bool hostPresent = true;
    std::set<platform::UINT> failing; // the messages that throw, after being recorded
};
