#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace platform {

// A failing window-system call. Carries the description a message box would show.
class Error : public std::exception {
public:
    explicit Error(QString description)
        : description_(std::move(description)), utf8_(description_.toUtf8()) {}
    const QString& Description() const { return description_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString description_;
    QByteArray utf8_;
};

// What a skipped step leaves behind for a bug report (the platform log category): a failing
// window-system call is routine and logged at debug level, anything else is a fault and logged
// as a warning with its type.
void ReportSkipped(const Error& error) noexcept;
void ReportSkipped(const std::exception& error) noexcept;

// One step of a procedure that passes over failures: the step's target keeps its old value and
// the caller goes on with its next step. Everything the program throws is a std::exception; a
// throw of anything else is a bug that ends the process where it happened.
template <class F> void Step(F&& step) noexcept {
    try {
        std::forward<F>(step)();
    } catch (const Error& error) {
        ReportSkipped(error);
    } catch (const std::exception& error) {
        ReportSkipped(error);
    }
}

// Procedures that stop silently at their first failure wrap their whole body once.
template <class F> void StopOnError(F&& body) noexcept {
    Step(std::forward<F>(body));
}

// Every event that Qt delivers enters the program's code through here, so that no exception
// crosses Qt's event loop and no failure ends the process.
template <class F> void Dispatch(F&& handler) noexcept {
    Step(std::forward<F>(handler));
}

} // namespace platform
