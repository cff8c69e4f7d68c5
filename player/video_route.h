#pragma once

#include <QObject>

namespace player {

class Engine;
class VideoView;

// Sends the engine's video to one view at a time. A render context cannot move between GL
// contexts, and freeing it under a running video output makes the engine drop the video track,
// so a move first takes the track away, then frees the old context, makes the new one and gives
// the track back.
class VideoRoute : public QObject {
    Q_OBJECT
public:
    explicit VideoRoute(Engine& engine, QObject* parent = nullptr);

    // A view that the video may be shown on.
    void addView(VideoView* view);
    void showOn(VideoView* view);
    // Frees whatever render context exists; the engine may be destroyed afterwards.
    void release();

private:
    void videoSwitched(quint64 tag);
    void step();
    void move();

    Engine& engine_;
    VideoView* current_ = nullptr;
    VideoView* wanted_ = nullptr;
    bool waiting_ = false;
    quint64 tag_ = 0;
};

} // namespace player
