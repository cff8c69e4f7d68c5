#include "player/engine_options.h"

#include "player/texts.h"

#include <string>

namespace player {

const OptionList& StartOptions() {
    static const std::string networkTimeout = std::to_string(NetworkTimeoutSeconds);
    static const std::string readTimeout =
        "rw_timeout=" + std::to_string(NetworkTimeoutSeconds * 1000000LL);
    static const OptionList options = {
        // Nothing from the user's own mpv set-up, no scripts, no helper programs started for an
        // address (ytdl would try to run a downloader for every failing http address), no
        // on-screen controller and no key bindings: the control bar is the only interface.
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"input-terminal", "no"},
        {"terminal", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"osd-level", "0"},
        // The sound server lists the program by its own name, not the engine's.
        {"audio-client-name", text::ProgramName},
        // Video only through the render API, and only once a render context exists (the player
        // makes one with the engine, before the first address): until then frames would go
        // nowhere, and an output that cannot open drops the video track for the whole stream.
        // Software decoding: the machines we target may have no working hardware decoder, and
        // a failing probe costs start time.
        {"vo", "null"},
        {"hwdec", "no"},
        // render() must not sleep until a frame's display time: it runs on the GUI thread.
        {"video-timing-offset", "0"},
        {"idle", "yes"},
        {"keep-open", "no"},
        {"force-window", "no"},
        // Start settings of the control: volume 50, not muted, normal rate, aspect kept while
        // the picture is scaled to fill the control.
        {"volume", "50"},
        {"mute", "no"},
        {"speed", "1"},
        {"keepaspect", "yes"},
        // Dead addresses must fail in bounded time. The engine's network timeout covers http and
        // mms over http; RTSP ignores it, so the lavf demuxer gets its own socket timeout
        // (FFmpeg 5.1's RTSP takes "timeout" in microseconds and rejects the older names).
        {"network-timeout", networkTimeout.c_str()},
        {"demuxer-lavf-o", "timeout=5000000"},
        {"stream-lavf-o", readTimeout.c_str()},
        {"rtsp-transport", "tcp"},
        // Live streams: never wait for the cache to fill before the first picture.
        {"cache-pause-initial", "no"},
        {"cache-pause-wait", "1"},
        // A live channel cannot be seeked back: the engine's default keeps up to 50 MiB of
        // what was played, which only grows the program. A few seconds of it are kept, enough
        // to show the picture again at once when the video moves to another view.
        {"demuxer-max-back-bytes", "8MiB"},
        {"demuxer-max-bytes", "32MiB"},
    };
    return options;
}

OptionList LoadOptions(AddressKind kind) {
    switch (kind) {
    case AddressKind::Rtsp:
        // RTSP's SDP already describes every stream: skipping the stream probe brings the
        // first picture from about 1.8 s to 0.7 s, audio included.
        return {{"demuxer-lavf-probe-info", "nostreams"}};
    case AddressKind::Http:
        // A live MPEG-TS channel names its streams in its program table. The stream probe would
        // decode up to the first key frame once more before the decoder starts on it: skipped,
        // a channel's first picture comes about 40 ms sooner. A format that names no streams
        // when opened (FLV) is still probed.
        return {{"demuxer-lavf-probe-info", "nostreams"}};
    default:
        return {};
    }
}

} // namespace player
