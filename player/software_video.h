#pragma once

#include "player/video_drawing.h"

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <memory>

struct mpv_render_context;

namespace player {

struct EngineFunctions;
class VideoView;

// The engine scales each frame on the CPU straight into an image of the view's size in device
// pixels, and the window's raster back end puts it on the screen: where OpenGL is emulated on
// the CPU anyway, this is the cheapest way to the screen.
class SoftwareVideo final : public QWidget, public VideoDrawing {
    Q_OBJECT
public:
    explicit SoftwareVideo(VideoView& view);
    ~SoftwareVideo() override;

    void attach(mpv_handle* engine) override;
    void detach() override;
    bool rendering() const override { return render_ != nullptr; }
    void setBlank(bool blank) override;
    bool blank() const override { return blank_; }
    void takeFrame() override;
    void setPointerHidden(bool hidden) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct AlignedFree {
        void operator()(uchar* pixels) const { std::free(pixels); }
    };

    static void onUpdate(void* self);
    void processUpdate();
    // Draws the newest frame (or the last one again at a new size) into the image; a hidden or
    // blank view, or onlyTake, only takes the frame, so that the engine never waits for it.
    void renderFrame(bool onlyTake = false);
    void freeRender();

    VideoView& view_;
    const EngineFunctions* mpv_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::unique_ptr<uchar, AlignedFree> pixels_;
    QImage image_;
    alignas(64) uchar scratch_[64] = {};
    bool blank_ = false;
    bool framed_ = false;
};

} // namespace player
