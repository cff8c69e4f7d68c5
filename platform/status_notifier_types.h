#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QString>

namespace platform {

// One picture of an icon as StatusNotifierItem hosts read it, (iiay): width, height, and the
// pixels as 32-bit ARGB words in network byte order, row by row.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

// The tip as hosts read it, (sa(iiay)ss): an icon name, its pictures, a title and a text.
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmaps pixmaps;
    QString title;
    QString description;
};

QDBusArgument& operator<<(QDBusArgument& out, const StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& in, StatusNotifierPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& out, const StatusNotifierToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& in, StatusNotifierToolTip& tip);

// Makes the types above known to Qt D-Bus; safe to call more than once.
void registerStatusNotifierTypes();

// The icon at the sizes that panels draw, each size once; none for the null icon.
StatusNotifierPixmaps statusNotifierPixmapsOf(const QIcon& icon);

} // namespace platform

Q_DECLARE_METATYPE(platform::StatusNotifierPixmap)
Q_DECLARE_METATYPE(platform::StatusNotifierToolTip)
