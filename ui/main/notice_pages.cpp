/*
 * Builds and opens the numbered notice pages on a host: the build's own, or a non-empty override
 * put in by tests. A host that is empty or reserved opens nothing.
 */
#include "ui/main/notice_pages.h"

#include "build_config.h"
#include "platform/shell.h"

#include <QStringList>

namespace noticePages {
namespace {

// The override is a function-local static, so it exists at first use whatever the start-up order.
QString& hostOverride() {
    static QString host;
    return host;
}

} // namespace

bool IsReservedHost(const QString& host) {
    // Case and surrounding blanks are ignored: "Example.TEST." becomes "example.test", which is
    // reserved.
    QString name = host.trimmed().toLower();
    // A fully qualified name may end with the root's dot.
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty())
        return true;
    static const QStringList reserved = {QStringLiteral("example"), QStringLiteral("invalid"),
                                         QStringLiteral("test"), QStringLiteral("localhost")};
    for (const QString& top : reserved)
        if (name == top || name.endsWith(u'.' + top))
            return true;
    return false;
}

QString Host() {
    const QString& host = hostOverride();
    return host.isEmpty() ? QString::fromUtf8(build::WebHost) : host;
}

void SetHost(const QString& host) {
    hostOverride() = host;
}

QString Address(int number) {
    return QStringLiteral("http://") + Host() +
           QStringLiteral("/notify/trnotify%1.htm").arg(number);
}

void Open(qintptr owner, int number) {
    // The host is checked on every call, so a later SetHost takes effect at once.
    if (IsReservedHost(Host()))
        return;
    platform::shell().ShellExecute(owner, QStringLiteral("open"), Address(number), QString(),
                                   QString(), platform::SW_SHOW);
}

} // namespace noticePages
