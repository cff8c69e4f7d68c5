#include "player/video_route.h"

#include "player/engine.h"
#include "player/video_view.h"

namespace player {
namespace {
// Replies to giving the track back carry this tag; only the take-away replies are awaited.
constexpr quint64 RestoreTag = 0;
// How long the end waits for the engine to let go of the video before freeing it regardless.
constexpr int ReleaseWaitMs = 400;
} // namespace

VideoRoute::VideoRoute(Engine& engine, QObject* parent) : QObject(parent), engine_(engine) {
    connect(&engine_, &Engine::videoSwitched, this, &VideoRoute::videoSwitched);
}

void VideoRoute::addView(VideoView* view) {
    // Every new render context gets the video track back: after a move, and after the engine
    // dropped the track because no view could draw yet (a player still hidden).
    connect(view, &VideoView::renderReady, this,
            [this] { engine_.setVideoEnabled(true, RestoreTag); });
}

void VideoRoute::showOn(VideoView* view) {
    wanted_ = view;
    if (!waiting_)
        step();
}

void VideoRoute::step() {
    if (current_ == wanted_)
        return;
    if (current_ && current_->rendering() && engine_.valid()) {
        waiting_ = true;
        engine_.setVideoEnabled(false, ++tag_);
        return;
    }
    move();
}

void VideoRoute::videoSwitched(quint64 tag) {
    if (!waiting_ || tag != tag_)
        return;
    waiting_ = false;
    move();
}

void VideoRoute::move() {
    if (current_)
        current_->detach();
    current_ = wanted_;
    if (current_ && engine_.valid())
        current_->attach(engine_.handle());
}

void VideoRoute::release() {
    wanted_ = nullptr;
    waiting_ = false;
    // Freed under a running video output, a render context waits for that output to stop, while
    // the output waits up to 0.2 s for its last frame to be drawn here: the program's end would
    // stall for it. Taken away first, the video stops while this side keeps taking its frames.
    if (current_ && current_->rendering() && engine_.valid() &&
        engine_.setVideoEnabled(false, ++tag_)) {
        VideoView* view = current_;
        engine_.awaitVideoSwitch(tag_, ReleaseWaitMs, [view] { view->takeFrame(); });
    }
    if (current_)
        current_->detach();
    current_ = nullptr;
}

} // namespace player
