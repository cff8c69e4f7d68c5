/*
 * Writes the log lines for steps that Step passed over, naming any exception that is not an Error
 * by its demangled type.
 */
#include "platform/error.h"

#include "platform/log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>

namespace platform {
namespace {

QString TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates the readable name with malloc, so it is freed with free; on failure
    // status is nonzero and the mangled name is logged instead.
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && readable ? readable.get() : type.name());
}

} // namespace

void ReportSkipped(const Error& error) noexcept {
    try {
        qCDebug(platformLog).noquote() << "step passed over:" << error.Description();
    } catch (const std::bad_alloc&) {
        // Logging must not turn a skipped step into an ended process.
    }
}

void ReportSkipped(const std::exception& error) noexcept {
    try {
        qCWarning(platformLog).noquote()
            << "step passed over after" << TypeName(typeid(error)) << ':' << error.what();
    } catch (const std::bad_alloc&) {
        // As above.
    }
}

} // namespace platform
