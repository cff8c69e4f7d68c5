#include "channels/playlist.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace channels {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

Problem OpenProblem(int error) {
    return error == ENOENT || error == ENOTDIR ? Problem::Missing : Problem::CannotOpen;
}

// The whole file, or why not. Opened without blocking and checked to be a regular file on the
// open descriptor itself, so a FIFO put in a file's place after it was listed is still refused.
Problem ReadBounded(const QString& path, const std::atomic_bool* cancel, QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const FileDescriptor file(
        ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return OpenProblem(errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return Problem::ReadFailed;
    if (!S_ISREG(status.st_mode))
        return Problem::NotAFile;
    if (status.st_size > MaxFileBytes)
        return Problem::TooLarge;

    // The size seen now is only a hint: the file may grow while it is read.
    bytes.reserve(static_cast<qsizetype>(status.st_size) + 1);
    constexpr qsizetype chunk = qsizetype(1) << 20;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return Problem::ReadFailed;
        const qsizetype done = bytes.size();
        const qsizetype room = std::min(chunk, MaxFileBytes + 1 - done);
        bytes.resize(done + room);
        const ssize_t got = ::read(file.get(), bytes.data() + done, static_cast<size_t>(room));
        if (got < 0) {
            bytes.resize(done);
            if (errno == EINTR)
                continue;
            return Problem::ReadFailed;
        }
        bytes.resize(done + got);
        if (bytes.size() > MaxFileBytes)
            return Problem::TooLarge;
        if (got == 0)
            return Problem::None;
    }
}

} // namespace

bool IsPlaylistPath(const QString& path) {
    return path.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive);
}

Playlist ReadPlaylist(const QString& path, const std::atomic_bool* cancel) {
    QByteArray bytes;
    const Problem problem = ReadBounded(path, cancel, bytes);
    if (problem != Problem::None) {
        Playlist refused;
        refused.problem = problem;
        return refused;
    }
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash < 0    ? QString()
                           : slash == 0 ? QStringLiteral("/")
                                        : path.first(slash);
    return ParsePlaylist(bytes, folder, cancel);
}

} // namespace channels
