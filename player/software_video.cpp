#include "player/software_video.h"

#include "player/engine_library.h"
#include "player/log.h"
#include "player/video_view.h"

#include <QMetaObject>
#include <QPainter>

#include <cmath>

namespace player {
namespace {

// The engine's fast paths want rows and the first pixel on 64-byte boundaries.
constexpr size_t RowAlignment = 64;

} // namespace

SoftwareVideo::SoftwareVideo(VideoView& view) : QWidget(&view), view_(view) {
    // Every pixel is painted each time: nothing behind it needs to be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click gives the picture the keyboard; the keys it does not use (Space, Esc) go on to
    // the player and its window. The mouse and drags go on to the view, which answers them for
    // whatever draws in it.
    setFocusPolicy(Qt::ClickFocus);
    // The pointer's movements show the full-screen bar again.
    setMouseTracking(true);
}

SoftwareVideo::~SoftwareVideo() {
    freeRender();
}

void SoftwareVideo::attach(mpv_handle* engine) {
    if (render_)
        return;
    mpv_ = LoadedEngine();
    if (!mpv_ || !engine)
        return;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int created = mpv_->render_context_create(&render_, engine, params);
    if (created < 0) {
        qCWarning(engineLog) << "render context:" << mpv_->error_string(created);
        render_ = nullptr;
        return;
    }
    mpv_->render_context_set_update_callback(render_, &SoftwareVideo::onUpdate, this);
    emit view_.renderReady();
}

void SoftwareVideo::detach() {
    freeRender();
    update();
}

void SoftwareVideo::freeRender() {
    if (!render_)
        return;
    // The engine stops calling back before the free returns.
    mpv_->render_context_free(render_);
    render_ = nullptr;
    framed_ = false;
}

void SoftwareVideo::setBlank(bool blank) {
    if (blank == blank_)
        return;
    blank_ = blank;
    // The frame that was taken while blank is the new stream's first: drawn now, rather than the
    // old stream's last picture until the next frame comes.
    if (!blank_)
        renderFrame();
    update();
}

void SoftwareVideo::onUpdate(void* self) {
    // Runs on an engine thread: only a queued call, nothing of the engine itself.
    QMetaObject::invokeMethod(static_cast<SoftwareVideo*>(self), &SoftwareVideo::processUpdate,
                              Qt::QueuedConnection);
}

void SoftwareVideo::processUpdate() {
    if (!render_)
        return;
    if (mpv_->render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)
        renderFrame();
}

void SoftwareVideo::takeFrame() {
    if (render_ && (mpv_->render_context_update(render_) & MPV_RENDER_UPDATE_FRAME))
        renderFrame(true);
}

void SoftwareVideo::setPointerHidden(bool hidden) {
    if (hidden)
        setCursor(Qt::BlankCursor);
    else
        unsetCursor();
}

void SoftwareVideo::renderFrame(bool onlyTake) {
    if (!render_)
        return;
    const qreal ratio = devicePixelRatioF();
    const int width = std::max(1, static_cast<int>(std::lround(this->width() * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(this->height() * ratio)));
    const bool shown = !onlyTake && isVisible() && !blank_;
    if (shown && image_.size() != QSize(width, height)) {
        const size_t stride = (size_t(width) * 4 + RowAlignment - 1) / RowAlignment * RowAlignment;
        image_ = QImage();
        pixels_.reset(static_cast<uchar*>(std::aligned_alloc(RowAlignment, stride * height)));
        if (pixels_) {
            // The image borrows the pixels; it is dropped before they are.
            image_ = QImage(pixels_.get(), width, height, static_cast<qsizetype>(stride),
                            QImage::Format_RGB32);
            image_.setDevicePixelRatio(ratio);
        }
    }
    const bool draw = shown && !image_.isNull();
    // A frame only taken still goes through a valid target: a pixel of scratch.
    int size[2] = {draw ? image_.width() : 1, draw ? image_.height() : 1};
    size_t stride = draw ? static_cast<size_t>(image_.bytesPerLine()) : sizeof(scratch_);
    // Qt's RGB32 is 0xffRRGGBB in a native word: blue first in memory on this byte order.
    char format[] = "bgr0";
    int skip = draw ? 0 : 1;
    // The engine hands a frame over at its display time (no timing offset): waiting inside the
    // call for the engine's video thread to note the hand-over only holds the picture back, by
    // as long as that thread waits for a core on a busy machine.
    int blockForTargetTime = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, draw ? image_.bits() : scratch_},
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int rendered = mpv_->render_context_render(render_, params);
    if (rendered < 0) {
        qCWarning(engineLog) << "software render:" << mpv_->error_string(rendered);
        return;
    }
    if (draw) {
        framed_ = true;
        // Only this rectangle of the window is composed and sent to the screen, at once rather
        // than at the window's next update request: a new stream's first picture shows sooner.
        repaint();
    }
}

void SoftwareVideo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!render_ || blank_ || !framed_ || image_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), image_);
}

void SoftwareVideo::resizeEvent(QResizeEvent*) {
    // The last frame again at the new size, rather than a stretched old one.
    if (framed_)
        renderFrame();
}

void SoftwareVideo::showEvent(QShowEvent*) {
    // A view shown after frames were only taken: the picture now, not at the next frame.
    renderFrame();
}

} // namespace player
