#pragma once

#include <QString>

// Tells whether another instance of the program runs for this user. The lock is the kernel's
// (flock): it goes away with the process that holds it, so a crashed instance never blocks the
// next start, and of any number of simultaneous starts exactly one gets it.
class InstanceGuard {
public:
    explicit InstanceGuard(const QString& lockPath = DefaultLockPath());
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    bool AnotherInstanceRunning() const { return !held_; }

    static QString DefaultLockPath();

private:
    int fd_ = -1;
    bool held_ = false;
};
