#include "player/engine.h"

#include "player/engine_library.h"
#include "player/engine_options.h"
#include "player/log.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <clocale>
#include <vector>

namespace player {
namespace {

constexpr quint64 LoadReply = quint64(1) << 62;
constexpr quint64 VideoReply = quint64(1) << 61;
constexpr quint64 TagMask = VideoReply - 1;
// Events handled per turn of the GUI loop before the rest waits for the next turn.
constexpr int EventsPerTurn = 256;

struct Observed {
    Engine::Property property;
    const char* name;
    mpv_format format;
};

constexpr Observed ObservedProperties[] = {
    {Engine::Property::Pause, "pause", MPV_FORMAT_FLAG},
    {Engine::Property::PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {Engine::Property::Buffering, "cache-buffering-state", MPV_FORMAT_INT64},
    {Engine::Property::TimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {Engine::Property::Duration, "duration", MPV_FORMAT_DOUBLE},
    {Engine::Property::Seekable, "seekable", MPV_FORMAT_FLAG},
    {Engine::Property::Volume, "volume", MPV_FORMAT_DOUBLE},
    {Engine::Property::Mute, "mute", MPV_FORMAT_FLAG},
    {Engine::Property::IdleActive, "idle-active", MPV_FORMAT_FLAG},
    // A picture is being shown: false for a stream of sound alone.
    {Engine::Property::VideoOutput, "vo-configured", MPV_FORMAT_FLAG},
    {Engine::Property::DemuxerAtEnd, "demuxer-cache-state", MPV_FORMAT_NODE},
};

// A string node for a command's named arguments; the bytes stay owned by the caller.
mpv_node StringNode(const QByteArray& bytes) {
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = const_cast<char*>(bytes.constData());
    return node;
}

// A call the engine refused leaves a line in the engine's log category; a misspelt option or
// property would otherwise go unnoticed. Only a loaded engine refuses anything.
bool Succeeded(int result, const char* call, const char* subject) {
    if (result >= 0)
        return true;
    qCWarning(engineLog).nospace()
        << call << ' ' << subject << ": " << LoadedEngine()->error_string(result);
    return false;
}

// The flag `key` of a node map; false when the node has none.
bool FlagIn(const mpv_node& node, const char* key) {
    if (node.format != MPV_FORMAT_NODE_MAP || !node.u.list)
        return false;
    const mpv_node_list& map = *node.u.list;
    for (int i = 0; i < map.num; ++i) {
        if (qstrcmp(map.keys[i], key) == 0 && map.values[i].format == MPV_FORMAT_FLAG)
            return map.values[i].u.flag != 0;
    }
    return false;
}

qint64 EntryIdOf(const mpv_node& result) {
    if (result.format != MPV_FORMAT_NODE_MAP || !result.u.list)
        return 0;
    const mpv_node_list& map = *result.u.list;
    for (int i = 0; i < map.num; ++i) {
        if (qstrcmp(map.keys[i], "playlist_entry_id") == 0 &&
            map.values[i].format == MPV_FORMAT_INT64)
            return map.values[i].u.int64;
    }
    return 0;
}

} // namespace

Engine::Engine(QObject* parent) : QObject(parent) {
    qRegisterMetaType<player::EntryEnd>();
    // Qt takes the numeric locale from the environment, and the engine refuses to start under a
    // locale whose decimal separator is not a point.
    std::setlocale(LC_NUMERIC, "C");
    // The one place where the GUI thread may wait for the library, if it is still loading.
    mpv_ = LoadedEngine();
    if (!mpv_)
        return;
    handle_ = mpv_->create();
    if (!handle_) {
        qCWarning(engineLog) << "mpv_create failed";
        return;
    }
    for (const auto& [name, value] : StartOptions())
        Succeeded(mpv_->set_option_string(handle_, name, value), "option", name);
    if (!Succeeded(mpv_->initialize(handle_), "mpv_initialize", "")) {
        mpv_->terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    for (const Observed& observed : ObservedProperties)
        Succeeded(mpv_->observe_property(handle_, static_cast<quint64>(observed.property),
                                         observed.name, observed.format),
                  "observe", observed.name);
    // Warnings carry the reason of a failed open ("Connection refused", "HTTP error 404").
    Succeeded(mpv_->request_log_messages(handle_, "warn"), "log level", "warn");
    mpv_->set_wakeup_callback(handle_, &Engine::wakeup, this);
}

Engine::~Engine() {
    if (!handle_)
        return;
    // Once this returns no wakeup is running or will run, so nothing posts to a dead object.
    mpv_->set_wakeup_callback(handle_, nullptr, nullptr);
    mpv_->terminate_destroy(handle_);
}

void Engine::wakeup(void* self) {
    // Runs on one of the engine's threads: only a queued call, nothing of the engine itself.
    auto* engine = static_cast<Engine*>(self);
    if (!engine->drainQueued_.exchange(true))
        QMetaObject::invokeMethod(engine, &Engine::drain, Qt::QueuedConnection);
}

void Engine::drain() {
    drainQueued_ = false;
    if (!handle_)
        return;
    // A handler of these signals may destroy the player and with it this engine.
    const QPointer<Engine> alive(this);
    for (int handled = 0; handled < EventsPerTurn; ++handled) {
        const mpv_event* event = mpv_->wait_event(handle_, 0);
        if (!event || event->event_id == MPV_EVENT_NONE) {
            emit drained();
            return;
        }
        dispatch(*event);
        if (!alive)
            return;
    }
    if (!drainQueued_.exchange(true))
        QMetaObject::invokeMethod(this, &Engine::drain, Qt::QueuedConnection);
}

void Engine::dispatch(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY: {
        const quint64 tag = event.reply_userdata;
        // A stream that fails to open is the player's to report, not a fault of the program.
        if (event.error < 0)
            qCInfo(engineLog) << "command" << (tag & LoadReply ? "loadfile" : "")
                              << "ended:" << mpv_->error_string(event.error);
        if (tag & LoadReply) {
            const auto* reply = static_cast<const mpv_event_command*>(event.data);
            emit loadReplied(tag & TagMask, event.error, reply ? EntryIdOf(reply->result) : 0);
        }
        return;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY:
        Succeeded(event.error, "property reply", "");
        if (event.reply_userdata & VideoReply)
            emit videoSwitched(event.reply_userdata & TagMask);
        return;
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        emit startFile(start ? start->playlist_entry_id : 0);
        return;
    }
    case MPV_EVENT_FILE_LOADED:
        emit fileLoaded();
        return;
    case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackRestarted();
        return;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (!end)
            return;
        EntryEnd info;
        info.entryId = end->playlist_entry_id;
        info.reason = end->reason;
        info.error = end->error;
        info.insertId = end->playlist_insert_id;
        info.insertCount = end->playlist_insert_num_entries;
        emit endFile(info);
        return;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* change = static_cast<const mpv_event_property*>(event.data);
        const auto property = static_cast<Property>(event.reply_userdata);
        if (!change)
            return;
        if (change->format == MPV_FORMAT_NONE || !change->data) {
            // A flag that went unavailable (nothing loaded) reads as off.
            for (const Observed& observed : ObservedProperties)
                if (observed.property == property && observed.format == MPV_FORMAT_FLAG)
                    emit flagChanged(property, false);
            return;
        }
        if (change->format == MPV_FORMAT_FLAG)
            emit flagChanged(property, *static_cast<const int*>(change->data) != 0);
        else if (change->format == MPV_FORMAT_NODE && property == Property::DemuxerAtEnd)
            emit flagChanged(property, FlagIn(*static_cast<const mpv_node*>(change->data), "eof"));
        else if (change->format == MPV_FORMAT_DOUBLE)
            emit numberChanged(property, *static_cast<const double*>(change->data));
        else if (change->format == MPV_FORMAT_INT64)
            emit numberChanged(property,
                               static_cast<double>(*static_cast<const int64_t*>(change->data)));
        return;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        if (!message || message->log_level > MPV_LOG_LEVEL_WARN)
            return;
        const QString line = QString::fromUtf8(message->prefix) + QStringLiteral(": ") +
                             QString::fromUtf8(message->text).trimmed();
        if (message->log_level <= MPV_LOG_LEVEL_ERROR)
            qCCritical(engineLog).noquote() << line;
        else
            qCWarning(engineLog).noquote() << line;
        emit complaint(line);
        return;
    }
    default:
        return;
    }
}

bool Engine::loadFile(const QString& address, AddressKind kind, quint64 ticket) {
    if (!handle_)
        return false;
    // Named arguments in a node: the address is data, never parsed as a command or an option.
    const QByteArray url = address.toUtf8();
    const QByteArray name = QByteArrayLiteral("loadfile");
    const QByteArray flags = QByteArrayLiteral("replace");
    const OptionList perFile = LoadOptions(kind);

    std::vector<QByteArray> optionValues;
    optionValues.reserve(perFile.size());
    std::vector<mpv_node> optionNodes;
    std::vector<char*> optionKeys;
    for (const auto& [key, value] : perFile) {
        optionValues.emplace_back(value);
        optionNodes.push_back(StringNode(optionValues.back()));
        optionKeys.push_back(const_cast<char*>(key));
    }
    mpv_node_list optionMap{static_cast<int>(optionNodes.size()), optionNodes.data(),
                            optionKeys.data()};
    mpv_node options{};
    options.format = MPV_FORMAT_NODE_MAP;
    options.u.list = &optionMap;

    mpv_node values[] = {StringNode(name), StringNode(url), StringNode(flags), options};
    char* keys[] = {const_cast<char*>("name"), const_cast<char*>("url"), const_cast<char*>("flags"),
                    const_cast<char*>("options")};
    mpv_node_list argumentMap{perFile.empty() ? 3 : 4, values, keys};
    mpv_node command{};
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &argumentMap;
    return Succeeded(mpv_->command_node_async(handle_, LoadReply | (ticket & TagMask), &command),
                     "command", "loadfile");
}

void Engine::stop() {
    if (!handle_)
        return;
    const char* args[] = {"stop", nullptr};
    Succeeded(mpv_->command_async(handle_, 0, args), "command", "stop");
}

void Engine::setPaused(bool paused) {
    if (!handle_)
        return;
    int flag = paused ? 1 : 0;
    Succeeded(mpv_->set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &flag), "property",
              "pause");
}

void Engine::setVolume(int volume) {
    if (!handle_)
        return;
    double value = volume;
    Succeeded(mpv_->set_property_async(handle_, 0, "volume", MPV_FORMAT_DOUBLE, &value), "property",
              "volume");
}

void Engine::setMuted(bool muted) {
    if (!handle_)
        return;
    int flag = muted ? 1 : 0;
    Succeeded(mpv_->set_property_async(handle_, 0, "mute", MPV_FORMAT_FLAG, &flag), "property",
              "mute");
}

void Engine::setStreamTitle(const QString& title) {
    if (!handle_)
        return;
    // The engine expands properties in a title; "$>" keeps a channel's or file's name as it is.
    const QByteArray text = title.isEmpty() ? QByteArrayLiteral("${media-title}")
                                            : QByteArrayLiteral("$>") + title.toUtf8();
    const char* value = text.constData();
    Succeeded(mpv_->set_property_async(handle_, 0, "title", MPV_FORMAT_STRING, &value), "property",
              "title");
}

void Engine::seekTo(double seconds) {
    if (!handle_)
        return;
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    const char* args[] = {"seek", target.constData(), "absolute", nullptr};
    Succeeded(mpv_->command_async(handle_, 0, args), "command", "seek");
}

bool Engine::setVideoEnabled(bool enabled, quint64 tag) {
    if (!handle_)
        return false;
    // The video output goes to the null output and back rather than the track going away: the
    // demuxer keeps reading video, so a stream that cannot seek back still has its picture.
    const char* output = enabled ? "libmpv" : "null";
    if (enabled) {
        // A track dropped because no render context existed yet comes back too.
        const char* track = "auto";
        Succeeded(mpv_->set_property_async(handle_, 0, "vid", MPV_FORMAT_STRING, &track),
                  "property", "vid");
    }
    return Succeeded(mpv_->set_property_async(handle_, VideoReply | (tag & TagMask), "vo",
                                              MPV_FORMAT_STRING, &output),
                     "property", "vo");
}

void Engine::hurryToEnd() {
    if (!handle_)
        return;
    // Paused, the engine ends without playing out its buffered sound first; with no grace time,
    // it closes a live stream at once rather than waiting for the connection to wind down.
    // Both are queued before the engine's own quit, so they hold when it comes.
    int paused = 1;
    Succeeded(mpv_->set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &paused), "property",
              "pause");
    double grace = 0;
    Succeeded(mpv_->set_property_async(handle_, 0, "demuxer-termination-timeout", MPV_FORMAT_DOUBLE,
                                       &grace),
              "property", "demuxer-termination-timeout");
}

bool Engine::awaitVideoSwitch(quint64 tag, int timeoutMs, const std::function<void()>& meanwhile) {
    if (!handle_)
        return false;
    // Short looks, so that meanwhile() runs often enough to keep the video output moving.
    constexpr double LookSeconds = 0.005;
    const quint64 awaited = VideoReply | (tag & TagMask);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        meanwhile();
        const mpv_event* event = mpv_->wait_event(handle_, LookSeconds);
        if (event->event_id == MPV_EVENT_SET_PROPERTY_REPLY && event->reply_userdata == awaited)
            return true;
        if (event->event_id == MPV_EVENT_SHUTDOWN)
            return false;
    }
    return false;
}

} // namespace player
