#pragma once

#include <QString>

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// The path of a file in memory that holds exactly this input, rewritten for every input: no disk
// traffic, and the reader still opens it by path, as the program does. One file per process.
inline QString MemoryFileWith(const char* name, const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create(name, MFD_CLOEXEC);
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();
    return path;
}
