#pragma once

#include "platform/status_notifier_types.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

namespace platform {

class StatusNotifierItemAdaptor;

// One tray icon as a StatusNotifierItem of our own on a bus: the object hosts read and call, and
// the bus name it is known by there. Every call to the bus is sent without awaiting its answer.
class StatusNotifierItem : public QObject {
    Q_OBJECT

public:
    // What the host's presses on the icon do: a click, a middle click, a request for the menu.
    struct Presses {
        std::function<void()> activate;
        std::function<void()> secondaryActivate;
        std::function<void()> contextMenu;
    };

    static const QString ObjectPath;

    StatusNotifierItem(QDBusConnection bus, QString serviceName, Presses presses,
                       QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // False where the bus is missing or the object path is taken: the item then stays off.
    bool isExported() const { return exported_; }
    const QString& serviceName() const { return serviceName_; }

    // Takes or gives back the item's bus name; a host forgets an item whose name goes.
    void claimName();
    void releaseName();
    bool hasClaimedName() const { return claimed_; }

    void setIcon(const QIcon& icon);
    void setToolTip(const QString& tip);

    QString id() const;
    QString title() const;
    StatusNotifierPixmaps iconPixmaps() const { return pixmaps_; }
    QString iconName() const { return icon_.name(); }
    StatusNotifierToolTip toolTip() const;

    void press(const std::function<void()> Presses::*which) const;

private:
    QDBusConnection bus_;
    QString serviceName_;
    Presses presses_;
    StatusNotifierItemAdaptor* adaptor_ = nullptr;
    bool exported_ = false;
    bool claimed_ = false;
    QIcon icon_;
    StatusNotifierPixmaps pixmaps_;
    QString tip_;
};

// The item's face on the bus, org.kde.StatusNotifierItem. The names are the interface's own.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ none)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(platform::StatusNotifierPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ none)
    Q_PROPERTY(platform::StatusNotifierPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ none)
    Q_PROPERTY(platform::StatusNotifierPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ none)
    Q_PROPERTY(platform::StatusNotifierToolTip ToolTip READ toolTip)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return item_->id(); }
    QString title() const { return item_->title(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    // No exported menu: hosts ask for the program's own with ContextMenu.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }
    bool itemIsMenu() const { return false; }
    QString iconName() const { return item_->iconName(); }
    StatusNotifierPixmaps iconPixmap() const { return item_->iconPixmaps(); }
    StatusNotifierToolTip toolTip() const { return item_->toolTip(); }
    QString none() const { return {}; }
    StatusNotifierPixmaps noPixmaps() const { return {}; }

public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem* item_;
};

} // namespace platform
