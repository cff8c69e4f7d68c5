#include "platform/status_notifier_item.h"

#include "platform/log.h"

#include <QDBusMessage>
#include <QGuiApplication>

#include <utility>

namespace platform {
namespace {

QDBusMessage busDriverCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    return call;
}

} // namespace

const QString StatusNotifierItem::ObjectPath = QStringLiteral("/StatusNotifierItem");

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QString serviceName, Presses presses,
                                       QObject* parent)
    : QObject(parent), bus_(std::move(bus)), serviceName_(std::move(serviceName)),
      presses_(std::move(presses)) {
    registerStatusNotifierTypes();
    adaptor_ = new StatusNotifierItemAdaptor(this);
    exported_ = bus_.isConnected() &&
                bus_.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors);
    if (!exported_)
        qCDebug(platformLog) << "no StatusNotifierItem of our own: no bus, or the path is taken";
}

StatusNotifierItem::~StatusNotifierItem() {
    releaseName();
    if (exported_)
        bus_.unregisterObject(ObjectPath);
}

// RequestName goes ahead of anything else this connection sends, so a watcher that is told the
// name afterwards already finds it owned.
void StatusNotifierItem::claimName() {
    if (!exported_ || claimed_)
        return;
    claimed_ = true;
    bus_.send(busDriverCall(QStringLiteral("RequestName"),
                            {serviceName_, 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */}));
}

void StatusNotifierItem::releaseName() {
    if (!claimed_)
        return;
    claimed_ = false;
    bus_.send(busDriverCall(QStringLiteral("ReleaseName"), {serviceName_}));
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
    icon_ = icon;
    pixmaps_ = statusNotifierPixmapsOf(icon);
    if (claimed_)
        emit adaptor_->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& tip) {
    if (tip == tip_)
        return;
    tip_ = tip;
    if (claimed_)
        emit adaptor_->NewToolTip();
}

QString StatusNotifierItem::id() const {
    return QCoreApplication::applicationName();
}

// As Qt's own tray icon names itself, so that a host shows the same item whichever of the two
// reached it.
QString StatusNotifierItem::title() const {
    return QGuiApplication::applicationDisplayName();
}

StatusNotifierToolTip StatusNotifierItem::toolTip() const {
    return {QString(), {}, tip_, QString()};
}

void StatusNotifierItem::press(const std::function<void()> Presses::*which) const {
    if (const auto& run = presses_.*which)
        run();
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), item_(item) {}

// Where the host pressed does not matter: the program's menu opens at the pointer, as it does
// for a press on an icon in any tray.
void StatusNotifierItemAdaptor::Activate(int, int) {
    item_->press(&StatusNotifierItem::Presses::activate);
}

void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {
    item_->press(&StatusNotifierItem::Presses::secondaryActivate);
}

void StatusNotifierItemAdaptor::ContextMenu(int, int) {
    item_->press(&StatusNotifierItem::Presses::contextMenu);
}

// The icon does nothing with the wheel, as in any other tray.
void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

} // namespace platform
