/*
 * Serves the ScreenSaver interface on a test bus and records each Inhibit and UnInhibit in
 * `calls`. With `answerAtOnce` set, the cookie is returned directly. Otherwise the reply is
 * delayed and the message is held in `unanswered` until the test calls answer(). `held` counts the
 * cookies handed out and not returned, and `mostHeld` keeps its peak.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <optional>

// The desktop's screen-saver service, answering each inhibit when the test says so.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    std::optional<QDBusMessage> unanswered;
    QDBusConnection replyOn{QString()};
    bool answerAtOnce = true;
    int held = 0;
    int mostHeld = 0;

    void answer() {
        if (!unanswered)
            return;
        replyOn.send(unanswered->createReply(QVariant::fromValue(quint32(++next_))));
        unanswered.reset();
        mostHeld = std::max(mostHeld, ++held);
    }

public slots:
    uint Inhibit(const QString& application, const QString&) {
        calls.append(QStringLiteral("Inhibit ") + application);
        if (answerAtOnce) {
            mostHeld = std::max(mostHeld, ++held);
            // Cookies count up from 101 and are shared with answer(). A delayed call's return
            // value of 0 is not sent, because the reply goes out later from answer().
            return ++next_;
        }
        setDelayedReply(true);
        unanswered = message();
        replyOn = connection();
        return 0;
    }
    void UnInhibit(uint cookie) {
        calls.append(QStringLiteral("UnInhibit %1").arg(cookie));
        --held;
    }

private:
    uint next_ = 100;
};
