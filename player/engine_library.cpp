#include "player/engine_library.h"

#include "player/log.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace player {
namespace {

template <typename Function>
bool Resolve(void* library, const char* symbol, Function& target, QString& failure) {
    target = reinterpret_cast<Function>(dlsym(library, symbol));
    if (!target && failure.isEmpty())
        failure = QStringLiteral("lacks ") + QString::fromLatin1(symbol);
    return target != nullptr;
}

// One load per process, started early by main() or late by the first player that needs it.
class Loader {
public:
    void start() {
        std::call_once(started_, [this] {
            // Read here, on the thread that owns the environment, not on the worker.
            const QByteArray name = EngineLibraryName();
            begun_ = true;
            std::thread([this, name] { promise_.set_value(LoadEngineLibrary(name)); }).detach();
        });
    }

    bool done() {
        start();
        return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    bool settled(std::chrono::milliseconds bound) {
        return !begun_ || result_.wait_for(bound) == std::future_status::ready;
    }

    const EngineFunctions* get() {
        start();
        std::call_once(reported_, [this] {
            const LoadedLibrary& loaded = result_.get();
            if (!loaded.functions)
                qCWarning(engineLog).noquote() << "engine library:" << loaded.failure;
        });
        return result_.get().functions.get();
    }

private:
    // Set under the once flag on the thread that starts the load; read by whoever ends the
    // program.
    std::atomic<bool> begun_{false};
    std::once_flag started_;
    std::once_flag reported_;
    std::promise<LoadedLibrary> promise_;
    std::shared_future<LoadedLibrary> result_ = promise_.get_future().share();
};

Loader& TheLoader() {
    // Never destroyed: the engine's threads may outlive main(), and the table with them.
    static Loader& loader = *new Loader;
    return loader;
}

} // namespace

LoadedLibrary LoadEngineLibrary(const QByteArray& name) {
    LoadedLibrary loaded;
    // Bound now rather than at the first call, so that a missing symbol in a dependency shows
    // here and not as a crash in the middle of playing.
    void* library = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        loaded.failure = reason ? QString::fromLocal8Bit(reason) : QString::fromLatin1(name);
        return loaded;
    }
    auto functions = std::make_unique<EngineFunctions>();
    QString failure;
    bool complete = true;
    auto resolve = [&](const char* symbol, auto& target) {
        complete = Resolve(library, symbol, target, failure) && complete;
    };
    resolve("mpv_client_api_version", functions->client_api_version);
    resolve("mpv_error_string", functions->error_string);
    resolve("mpv_create", functions->create);
    resolve("mpv_initialize", functions->initialize);
    resolve("mpv_terminate_destroy", functions->terminate_destroy);
    resolve("mpv_set_option_string", functions->set_option_string);
    resolve("mpv_observe_property", functions->observe_property);
    resolve("mpv_request_log_messages", functions->request_log_messages);
    resolve("mpv_set_wakeup_callback", functions->set_wakeup_callback);
    resolve("mpv_wait_event", functions->wait_event);
    resolve("mpv_command_async", functions->command_async);
    resolve("mpv_command_node_async", functions->command_node_async);
    resolve("mpv_set_property_async", functions->set_property_async);
    resolve("mpv_render_context_create", functions->render_context_create);
    resolve("mpv_render_context_set_update_callback",
            functions->render_context_set_update_callback);
    resolve("mpv_render_context_update", functions->render_context_update);
    resolve("mpv_render_context_render", functions->render_context_render);
    resolve("mpv_render_context_free", functions->render_context_free);
    if (complete) {
        // Structures and event numbers change only with the major version.
        const unsigned long found = functions->client_api_version() >> 16;
        const unsigned long built = MPV_CLIENT_API_VERSION >> 16;
        if (found != built) {
            complete = false;
            failure = QStringLiteral("client API %1, built for %2").arg(found).arg(built);
        }
    }
    if (!complete) {
        loaded.failure = QString::fromLatin1(name) + QStringLiteral(": ") + failure;
        dlclose(library);
        return loaded;
    }
    // Never closed: the engine's threads may run until the very end of the process.
    loaded.functions = std::move(functions);
    return loaded;
}

QByteArray EngineLibraryName() {
    const char* chosen = std::getenv("VEVEDOVODO_ENGINE_LIBRARY");
    if (chosen && *chosen)
        return QByteArray(chosen);
    return QByteArrayLiteral(VEVEDOVODO_ENGINE_SONAME);
}

void StartLoadingEngine() {
    TheLoader().start();
}

bool EngineLibraryLoaded() {
    return TheLoader().done();
}

bool EngineLoadSettled(std::chrono::milliseconds bound) {
    return TheLoader().settled(bound);
}

const EngineFunctions* LoadedEngine() {
    return TheLoader().get();
}

} // namespace player
