#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

namespace platform {

// Follows the desktop's StatusNotifierWatcher (org.kde.StatusNotifierWatcher) on a bus: tells
// every watcher that appears, now or later, of one item, and whether a host shows the items it
// keeps. A panel that starts late, or starts again after a crash, gets the item anew. Every call
// to the bus is asynchronous.
class StatusNotifierWatcherLink : public QObject {
    Q_OBJECT

public:
    explicit StatusNotifierWatcherLink(QDBusConnection bus, QObject* parent = nullptr);

    bool watcherPresent() const { return present_; }
    // Registers the item's bus name with the watcher there is and every later one.
    void registerItem(const QString& serviceName);
    // Stops registering it; a watcher forgets it once its bus name goes.
    void forgetItem();
    // The watcher took the item and a host shows what it keeps.
    bool itemShown() const { return registered_ && hostRegistered_; }

signals:
    void changed();

private slots:
    void hostRegistered(const QDBusMessage& message);
    void hostUnregistered(const QDBusMessage& message);

private:
    void ownerChanged(const QString& newOwner);
    void sendRegistration();
    void readHost();
    void update(bool present, bool registered, bool hostRegistered);

    QDBusConnection bus_;
    QDBusServiceWatcher services_;
    // Counts the watchers seen, so that an answer from one that has gone since is not taken.
    quint64 generation_ = 0;
    bool present_ = false;
    // The watcher's unique name: its signals are taken from it alone.
    QString owner_;
    QString item_;
    bool registered_ = false;
    bool hostRegistered_ = false;
};

} // namespace platform
