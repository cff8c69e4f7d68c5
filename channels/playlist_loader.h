#pragma once

#include "channels/expansion.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace channels {

// Reads playlists on a thread of its own, so that a huge file or a slow disk never holds up the
// windows. Requests are answered one after another, in the order they were made, on the thread
// that owns the loader; answers still on their way when the loader is destroyed are dropped.
class PlaylistLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(Expansion)>;

    PlaylistLoader();
    ~PlaylistLoader() override;

    void Expand(QStringList paths, QString categoryMark, QString stationIndent, Done done);
    // True from a request until its answer has been handled.
    bool Busy() const { return outstanding_ > 0; }

private:
    struct Job {
        QStringList paths;
        QString categoryMark;
        QString stationIndent;
        Done done;
    };
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::atomic_bool cancel_{false};
    int outstanding_ = 0;
    std::thread worker_;
};

} // namespace channels
