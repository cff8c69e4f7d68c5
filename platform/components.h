#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

// An outside automation object, called by method name.
class Dispatchable {
public:
    virtual ~Dispatchable() = default;
    virtual void Invoke(const QString& method, const QStringList& arguments) = 0;
};

using ComponentFactory = std::function<std::unique_ptr<Dispatchable>()>;

// Creates the component registered under `progId`; fails with platform::Error when none is.
std::unique_ptr<Dispatchable> CreateObject(const QString& progId);
// Registers (or, with an empty factory, removes) a component.
void RegisterComponent(const QString& progId, ComponentFactory factory);

} // namespace platform
