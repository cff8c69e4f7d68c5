#include "platform/status_notifier_fallback.h"

#include <QCoreApplication>

#include <atomic>
#include <utility>

namespace platform {
namespace {

// The usual form of an item's name; the last part tells ours from Qt's numbered ones.
QString ourServiceName() {
    static std::atomic<int> made{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-tray%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++made);
}

} // namespace

StatusNotifierFallback::StatusNotifierFallback(QDBusConnection bus, QSystemTrayIcon* qtIcon,
                                               StatusNotifierItem::Presses presses, QObject* parent)
    : QObject(parent), qtIcon_(qtIcon), item_(bus, ourServiceName(), std::move(presses)),
      link_(bus) {
    // On the next turn: settling changes the link, which would otherwise call back into it.
    connect(
        &link_, &StatusNotifierWatcherLink::changed, this, [this] { settle(); },
        Qt::QueuedConnection);
}

// Qt's icon is left as it is: it goes with ours when the icon is deleted.
StatusNotifierFallback::~StatusNotifierFallback() {
    link_.forgetItem();
    item_.releaseName();
}

// Qt's icon has a tray when Qt says so: with its own StatusNotifierItem while a watcher is
// there, in the XEmbed way while a tray holds the X selection. Only asked while Qt's icon is
// out and a watcher is on the bus.
bool StatusNotifierFallback::qtIconHasTray() const {
    return qtIcon_ && !hidQtIcon_ && QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusNotifierFallback::settle() {
    if (!item_.isExported())
        return;
    const bool wanted = link_.watcherPresent() && !qtIconHasTray();
    if (wanted && !item_.hasClaimedName()) {
        item_.claimName();
        link_.registerItem(item_.serviceName());
    } else if (!wanted && item_.hasClaimedName()) {
        link_.forgetItem();
        item_.releaseName();
    }
    // While the host shows ours, Qt's icon stays in: an XEmbed tray that appears meanwhile
    // would otherwise get a second one. Once the host has gone, Qt's waits for a tray again.
    const bool hideQtIcon = link_.itemShown();
    if (hideQtIcon != hidQtIcon_ && qtIcon_) {
        hidQtIcon_ = hideQtIcon;
        qtIcon_->setVisible(!hideQtIcon);
    }
}

} // namespace platform
