/*
 * Keeps a process-wide table of component factories keyed by name. CreateObject throws
 * platform::Error when the name is absent or its factory returns null. Registering a name again
 * replaces its factory.
 */
#include "platform/components.h"

#include "platform/error.h"

#include <QHash>

namespace platform {
namespace {

QHash<QString, ComponentFactory>& registry() {
    static QHash<QString, ComponentFactory> components;
    return components;
}

} // namespace

std::unique_ptr<Dispatchable> CreateObject(const QString& progId) {
    const auto found = registry().constFind(progId);
    if (found == registry().constEnd() || !*found)
        throw Error(QStringLiteral("ActiveX 部件不能创建对象: ") + progId);
    auto object = (*found)();
    if (!object)
        throw Error(QStringLiteral("ActiveX 部件不能创建对象: ") + progId);
    return object;
}

void RegisterComponent(const QString& progId, ComponentFactory factory) {
    if (factory)
        registry().insert(progId, std::move(factory));
    else
        registry().remove(progId);
}

} // namespace platform
