#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

// The desktop panel's StatusNotifierWatcher: keeps the items it is told of; the test says
// whether a host shows them.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)

public:
    QStringList items;
    bool host = false;

    bool isStatusNotifierHostRegistered() const { return host; }

    // A host that starts after the watcher announces itself.
    void hostStarts(QDBusConnection on) {
        host = true;
        on.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"),
                                           QStringLiteral("org.kde.StatusNotifierWatcher"),
                                           QStringLiteral("StatusNotifierHostRegistered")));
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service) { items.append(service); }
};

// Counts a bus signal it is connected to.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    int seen = 0;

public slots:
    void count() { ++seen; }
};
