#pragma once

#include "platform/status_notifier_item.h"
#include "platform/status_notifier_watcher.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

namespace platform {

// Qt decides once per process, for its first tray icon, whether to speak StatusNotifierItem: a
// panel of that kind that starts later (or the program started before the panel) never gets
// Qt's icon. For such a panel this shows the same icon as an item of our own, and hides Qt's
// while the panel shows ours, so that one host never holds the icon twice. Where Qt's icon
// already has a tray (its own StatusNotifierItem, or an XEmbed tray) ours stays off.
class StatusNotifierFallback : public QObject {
    Q_OBJECT

public:
    StatusNotifierFallback(QDBusConnection bus, QSystemTrayIcon* qtIcon,
                           StatusNotifierItem::Presses presses, QObject* parent = nullptr);
    ~StatusNotifierFallback() override;

    void setIcon(const QIcon& icon) { item_.setIcon(icon); }
    void setToolTip(const QString& tip) { item_.setToolTip(tip); }
    // A host shows our item.
    bool isShown() const { return link_.itemShown(); }

private:
    void settle();
    bool qtIconHasTray() const;

    QPointer<QSystemTrayIcon> qtIcon_;
    StatusNotifierItem item_;
    StatusNotifierWatcherLink link_;
    bool hidQtIcon_ = false;
};

} // namespace platform
