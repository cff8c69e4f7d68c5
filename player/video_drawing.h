#pragma once

struct mpv_handle;

namespace player {

// What a video view asks of whatever draws the engine's picture into it, on either path.
class VideoDrawing {
public:
    virtual ~VideoDrawing() = default;

    // Makes a render context on the engine (at once, or as soon as the drawing can).
    virtual void attach(mpv_handle* engine) = 0;
    virtual void detach() = 0;
    virtual bool rendering() const = 0;
    virtual void setBlank(bool blank) = 0;
    virtual bool blank() const = 0;
    // Takes the engine's newest frame without drawing it, so that the engine never waits on us.
    virtual void takeFrame() = 0;
    virtual void setPointerHidden(bool hidden) = 0;
};

} // namespace player
