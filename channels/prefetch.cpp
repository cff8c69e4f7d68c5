#include "channels/prefetch.h"

#include <future>
#include <map>
#include <mutex>

namespace channels {

namespace {

struct Prefetched {
    // A read that nobody took (a second instance that only shows its notice, an early exit)
    // stops at the program's end instead of holding it up.
    ~Prefetched() { cancel = true; }
    std::atomic_bool cancel{false};
    std::mutex mutex;
    // A future of std::async waits for its reading when it is dropped, so nothing outlives the
    // program's end unjoined.
    std::map<QString, std::future<Playlist>> reads;
};

Prefetched& prefetched() {
    static Prefetched instance;
    return instance;
}

} // namespace

void Prefetch(const QString& path) {
    Prefetched& all = prefetched();
    const std::lock_guard lock(all.mutex);
    if (all.reads.count(path) == 0)
        all.reads.emplace(path, std::async(std::launch::async, [path, &all] {
                              return ReadPlaylist(path, &all.cancel);
                          }));
}

std::optional<Playlist> TakePrefetched(const QString& path) {
    std::future<Playlist> read;
    {
        Prefetched& all = prefetched();
        const std::lock_guard lock(all.mutex);
        const auto found = all.reads.find(path);
        if (found == all.reads.end())
            return std::nullopt;
        read = std::move(found->second);
        all.reads.erase(found);
    }
    return read.get();
}

} // namespace channels
