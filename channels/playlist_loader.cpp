/*
 * Runs playlist expansion on one worker thread. Expand queues a job under the mutex and wakes the
 * worker, and Work takes jobs in order and runs ExpandPaths. Each result is posted back to the
 * loader's own thread, where outstanding_ drops and the callback runs.
 */
#include "channels/playlist_loader.h"

#include <QMetaObject>

namespace channels {

// The thread starts here, and worker_ is declared last, so every member it touches already exists.
PlaylistLoader::PlaylistLoader() : worker_([this] { Work(); }) {}

PlaylistLoader::~PlaylistLoader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // Queued jobs are dropped unrun, and their callbacks are never called.
        jobs_.clear();
    }
    // Set so that an expansion already in progress can stop early before join waits for it.
    cancel_ = true;
    wake_.notify_all();
    worker_.join();
}

void PlaylistLoader::Expand(QStringList paths, QString categoryMark, QString stationIndent,
                            Done done) {
    ++outstanding_;
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(
            {std::move(paths), std::move(categoryMark), std::move(stationIndent), std::move(done)});
    }
    wake_.notify_one();
}

void PlaylistLoader::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        auto expansion = std::make_shared<Expansion>(
            ExpandPaths(job.paths, job.categoryMark, job.stationIndent, &cancel_));
        // Queued to this object: Qt drops the call if the loader is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, expansion, done = std::move(job.done)] {
                --outstanding_;
                if (done)
                    done(std::move(*expansion));
            },
            Qt::QueuedConnection);
    }
}

} // namespace channels
