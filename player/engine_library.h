#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

#include <mpv/client.h>
#include <mpv/render.h>

namespace player {

// The engine's functions that the player calls, looked up once in the engine library. The
// program is not linked with the engine: the library and its two hundred dependencies load on a
// worker thread while the window is being made, and a library that is missing or broken leaves
// a player that says so instead of a program that cannot start.
struct EngineFunctions {
    decltype(&::mpv_client_api_version) client_api_version;
    decltype(&::mpv_error_string) error_string;
    decltype(&::mpv_create) create;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminate_destroy;
    decltype(&::mpv_set_option_string) set_option_string;
    decltype(&::mpv_observe_property) observe_property;
    decltype(&::mpv_request_log_messages) request_log_messages;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&::mpv_wait_event) wait_event;
    decltype(&::mpv_command_async) command_async;
    decltype(&::mpv_command_node_async) command_node_async;
    decltype(&::mpv_set_property_async) set_property_async;
    decltype(&::mpv_render_context_create) render_context_create;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback;
    decltype(&::mpv_render_context_update) render_context_update;
    decltype(&::mpv_render_context_render) render_context_render;
    decltype(&::mpv_render_context_free) render_context_free;
};

struct LoadedLibrary {
    // Null when the library could not be used; then `failure` says why.
    std::unique_ptr<EngineFunctions> functions;
    QString failure;
};

// Opens the named library (a soname or a path) and looks up every function. A library that lacks
// one, or whose client interface is of another major version than the headers we were built
// with, is refused and closed again.
LoadedLibrary LoadEngineLibrary(const QByteArray& name);

// The library to load: VEVEDOVODO_ENGINE_LIBRARY when set, else the soname found at build time.
QByteArray EngineLibraryName();

// Starts loading the engine library on a worker thread; later calls do nothing.
void StartLoadingEngine();

// True once loading has ended, well or not: LoadedEngine() then answers at once.
bool EngineLibraryLoaded();

// True when no load is under way, waiting up to `bound` for one that is. A process must not end
// while the loader is still running the engine's dependencies' constructors: the C library's exit
// would run destructors of the very libraries that are being set up, and the process can abort.
bool EngineLoadSettled(std::chrono::milliseconds bound);

// The engine's functions, waiting for the worker if it is still loading (loading here when
// nothing started it); null when the library cannot be used, the reason logged once.
const EngineFunctions* LoadedEngine();

} // namespace player
