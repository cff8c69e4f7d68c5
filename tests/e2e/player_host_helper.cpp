// Hosts one player control the way the main window does, for the end-to-end tests: a window with
// a shaped outline and the player at 415 x 313, the address from argv[1] (argv[2] "hidden" keeps
// the player hidden), and a few commands on standard input: url TEXT, urlhex HEX, play, pause,
// fullscreen 0|1, visible 0|1, onerror URL, query, quit. Every notification and every change of the
// bar's text goes to standard output as "<milliseconds> <what>".

#include "player/player_control.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegion>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

QElapsedTimer clock_;

void Say(const QString& what) {
    std::printf("%lld %s\n", static_cast<long long>(clock_.elapsed()), what.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    clock_.start();
    int qtArgc = 1; // the address is ours, never an option of Qt's
    QApplication app(qtArgc, argv);

    QWidget host;
    host.setWindowTitle(QStringLiteral("player host"));
    host.setFixedSize(480, 380);
    // A shape, as the skinned main window has: full screen must leave it as it was.
    QRegion outline(0, 0, 480, 380);
    outline -= QRegion(0, 0, 12, 12);
    outline -= QRegion(468, 368, 12, 12);
    host.setMask(outline);

    player::PlayerControl* control = player::CreatePlayer(&host);
    control->setGeometry(30, 30, 415, 313);
    QObject::connect(control, &player::PlayerControl::PlayStateChange,
                     [](int state) { Say(QStringLiteral("state %1").arg(state)); });
    // "onerror URL": the next Error handler sets a new address from inside the notification.
    QString nextOnError;
    QObject::connect(control, &player::PlayerControl::Error, [&] {
        Say(QStringLiteral("error"));
        if (!nextOnError.isEmpty())
            control->setURL(std::exchange(nextOnError, QString()));
    });

    // The bar's text is the player's own; it is read off the widget the way a person reads it.
    auto* status = control->findChild<QLabel*>(QStringLiteral("playerStatus"));
    QString lastStatus;
    QTimer statusWatch;
    QObject::connect(&statusWatch, &QTimer::timeout, [&] {
        const QString now = status ? status->toolTip() : QString();
        if (now != lastStatus) {
            lastStatus = now;
            Say(QStringLiteral("status ") + now);
        }
    });
    statusWatch.start(50);

    // "hidden" after the address starts with the player hidden, as the main window has it.
    host.show();
    if (argc > 2 && qstrcmp(argv[2], "hidden") == 0)
        control->hide();
    if (argc > 1)
        control->setURL(QString::fromUtf8(argv[1]));
    Say(QStringLiteral("ready %1").arg(host.winId()));

    QByteArray input;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char chunk[65536];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            commands.setEnabled(false);
            return;
        }
        input.append(chunk, got);
        qsizetype end;
        while ((end = input.indexOf('\n')) >= 0) {
            const QByteArray line = input.left(end);
            input.remove(0, end + 1);
            const qsizetype blank = line.indexOf(' ');
            const QByteArray verb = blank < 0 ? line : line.left(blank);
            const QByteArray rest = blank < 0 ? QByteArray() : line.mid(blank + 1);
            if (verb == "url")
                control->setURL(QString::fromUtf8(rest));
            else if (verb == "urlhex")
                control->setURL(QString::fromUtf8(QByteArray::fromHex(rest)));
            else if (verb == "play")
                control->controls().play();
            else if (verb == "pause")
                control->controls().pause();
            else if (verb == "fullscreen")
                control->setFullScreen(rest == "1");
            else if (verb == "onerror")
                nextOnError = QString::fromUtf8(rest);
            else if (verb == "visible")
                control->setVisible(rest == "1");
            else if (verb == "query")
                Say(QStringLiteral("fullscreen %1 url-length %2")
                        .arg(control->fullScreen() ? 1 : 0)
                        .arg(control->URL().size()));
            else if (verb == "quit")
                app.quit();
        }
    });

    const int code = app.exec();
    delete control;
    Say(QStringLiteral("exit"));
    return code;
}
