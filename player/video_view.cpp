#include "player/video_view.h"

#include "platform/error.h"
#include "player/drawing_path.h"
#include "player/engine_library.h"
#include "player/log.h"
#include "player/software_video.h"
#include "player/video_drawing.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <mpv/render_gl.h>

#include <memory>

namespace player {
namespace {

void* ProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

// The native window that the engine draws into, with a GL context of its own that the render
// context belongs to. The context is made with the first engine, shown or not: an X window
// that is not mapped yet can have a context current, so a hidden player already renders (it
// takes each frame and draws none), and the picture is there the moment it is shown.
class VideoSurface final : public QWindow, public VideoDrawing {
public:
    explicit VideoSurface(VideoView& view) : view_(view) {
        setSurfaceType(QSurface::OpenGLSurface);
        QSurfaceFormat format = requestedFormat();
        // Swapping must not wait for the screen's refresh: it runs on the GUI thread.
        format.setSwapInterval(0);
        setFormat(format);
    }

    ~VideoSurface() override { detach(); }

    void attach(mpv_handle* engine) override {
        mpv_ = LoadedEngine();
        engine_ = engine;
        if (mpv_ && !render_ && makeCurrent())
            createRender();
    }

    void detach() override {
        engine_ = nullptr;
        freeRender();
        requestUpdate();
    }

    bool rendering() const override { return render_ != nullptr; }

    void takeFrame() override {
        if (!render_ || !makeCurrent())
            return;
        if (mpv_->render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)
            render(true);
    }

    // The picture is a window of its own, with a pointer of its own.
    void setPointerHidden(bool hidden) override {
        if (hidden)
            setCursor(Qt::BlankCursor);
        else
            unsetCursor();
    }

    void setBlank(bool blank) override {
        if (blank == blank_)
            return;
        blank_ = blank;
        requestUpdate();
    }
    bool blank() const override { return blank_; }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) {
            paint();
            return true;
        }
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            // The render context needs a surface to be freed on; this one is about to go.
            freeRender();
        }
        return QWindow::event(event);
    }

    void exposeEvent(QExposeEvent*) override {
        if (isExposed())
            paint();
    }

    void resizeEvent(QResizeEvent*) override { requestUpdate(); }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        platform::Dispatch([&] {
            if (event->button() == Qt::LeftButton)
                emit view_.doubleClicked();
        });
    }

    void mousePressEvent(QMouseEvent* event) override {
        // A window of its own gets no context menu events: the right button asks for the menu.
        platform::Dispatch([&] {
            if (event->button() == Qt::RightButton)
                emit view_.menuRequested(event->globalPosition().toPoint());
        });
    }

    void mouseMoveEvent(QMouseEvent*) override {
        platform::Dispatch([&] { emit view_.pointerMoved(); });
    }

    void wheelEvent(QWheelEvent* event) override {
        platform::Dispatch([&] { emit view_.wheelTurned(event->angleDelta().y()); });
    }

    // Keys go to the widgets around the video, from the view outwards: the player (Space) and
    // then its window (Esc leaves full screen).
    void keyPressEvent(QKeyEvent* event) override { QCoreApplication::sendEvent(&view_, event); }

private:
    bool makeCurrent() {
        if (!handle())
            create();
        if (!context_) {
            context_ = std::make_unique<QOpenGLContext>();
            context_->setFormat(format());
            if (!context_->create()) {
                context_.reset();
                return false;
            }
        }
        return context_->makeCurrent(this);
    }

    // Draws the newest frame, or black, and shows it; unshown, it only takes the frame.
    void paint() {
        if (!makeCurrent())
            return;
        const bool shown = isExposed();
        if (shown && (!render_ || blank_)) {
            QOpenGLFunctions* gl = context_->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        // Every frame is taken, or the engine would wait for it to be drawn.
        if (render_)
            render(!shown || blank_);
        if (shown)
            context_->swapBuffers(this);
    }

    void render(bool skip) {
        const qreal ratio = devicePixelRatio();
        mpv_opengl_fbo fbo{static_cast<int>(context_->defaultFramebufferObject()),
                           static_cast<int>(width() * ratio), static_cast<int>(height() * ratio),
                           0};
        int flipY = 1;
        int skipRendering = skip ? 1 : 0;
        // Frames come at their display time (no timing offset): the call need not wait for the
        // engine's video thread to note the hand-over before the picture is swapped.
        int blockForTargetTime = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skipRendering},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_->render_context_render(render_, params);
    }

    static void onUpdate(void* self) {
        // Runs on an engine thread: only a queued call, nothing of the engine itself.
        QMetaObject::invokeMethod(static_cast<VideoSurface*>(self), &VideoSurface::processUpdate,
                                  Qt::QueuedConnection);
    }

    void processUpdate() {
        if (!render_ || !makeCurrent())
            return;
        // With advanced control every update callback must be answered, frame or not.
        const uint64_t flags = mpv_->render_context_update(render_);
        // Drawn at once rather than at the next update request: the first picture of a new
        // stream shows a few milliseconds sooner.
        if (flags & MPV_RENDER_UPDATE_FRAME)
            paint();
    }

    void createRender() {
        mpv_opengl_init_params glInit{&ProcAddress, nullptr};
        int advanced = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        const int created = mpv_->render_context_create(&render_, engine_, params);
        if (created < 0) {
            qCWarning(engineLog) << "render context:" << mpv_->error_string(created);
            render_ = nullptr;
            return;
        }
        mpv_->render_context_set_update_callback(render_, &VideoSurface::onUpdate, this);
        emit view_.renderReady();
    }

    void freeRender() {
        if (!render_)
            return;
        // Freed with its GL context current; the engine stops calling back before the free
        // returns.
        makeCurrent();
        mpv_->render_context_free(render_);
        render_ = nullptr;
        if (context_)
            context_->doneCurrent();
    }

    VideoView& view_;
    std::unique_ptr<QOpenGLContext> context_;
    const EngineFunctions* mpv_ = nullptr;
    mpv_handle* engine_ = nullptr;
    mpv_render_context* render_ = nullptr;
    bool blank_ = false;
};

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(1, 1);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A list of files dropped on the picture is the player's to play; anything else is refused.
    // The drawings take no drops of their own, so drags over them come here.
    setAcceptDrops(true);
    drops_.set(
        [](platform::DataObject& dragged, int& effect) {
            effect = dragged.GetFormat(platform::vbCFFiles) ? platform::vbDropEffectCopy
                                                            : platform::vbDropEffectNone;
        },
        [this](platform::DataObject& dropped) {
            if (dropped.GetFormat(platform::vbCFFiles))
                emit filesDropped(dropped.Files());
        });
}

void VideoView::dragEnterEvent(QDragEnterEvent* event) {
    drops_.dragMove(event);
}

void VideoView::dragMoveEvent(QDragMoveEvent* event) {
    drops_.dragMove(event);
}

void VideoView::dropEvent(QDropEvent* event) {
    drops_.drop(event);
}

VideoView::~VideoView() {
    // The drawing is destroyed with its widget; its render context goes first.
    if (drawing_)
        drawing_->detach();
}

VideoDrawing& VideoView::drawing() {
    if (drawing_)
        return *drawing_;
    // Made with the first engine, not with the window: the window maps sooner, and a start
    // that never plays never loads an OpenGL driver.
    QWidget* widget = nullptr;
    if (ChosenDrawingPath() == DrawingPath::Software) {
        auto* software = new SoftwareVideo(*this);
        drawing_ = software;
        widget = software;
    } else {
        auto* surface = new VideoSurface(*this);
        drawing_ = surface;
        widget = QWidget::createWindowContainer(surface, this);
        // The container would hand drags to the picture's window, which takes anything: they
        // come to the view instead.
        widget->setAcceptDrops(false);
    }
    drawing_->setBlank(blank_);
    drawing_->setPointerHidden(pointerHidden_);
    layout()->addWidget(widget);
    widget->show();
    return *drawing_;
}

void VideoView::paintEvent(QPaintEvent*) {
    // Black until a drawing covers the view.
    QPainter(this).fillRect(rect(), Qt::black);
}

// The mouse over the view, black or drawn in software (the OpenGL picture is a window of its own
// and answers for itself): its presses are the player's, never the window's around it.
void VideoView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    platform::Dispatch([&] {
        if (event->button() == Qt::RightButton)
            emit menuRequested(event->globalPosition().toPoint());
    });
}

void VideoView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void VideoView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    platform::Dispatch([&] {
        if (event->button() == Qt::LeftButton)
            emit doubleClicked();
    });
}

void VideoView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    platform::Dispatch([&] { emit pointerMoved(); });
}

void VideoView::wheelEvent(QWheelEvent* event) {
    event->accept();
    platform::Dispatch([&] { emit wheelTurned(event->angleDelta().y()); });
}

void VideoView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu came with the right button's press.
    event->accept();
}

void VideoView::attach(mpv_handle* engine) {
    drawing().attach(engine);
}

void VideoView::detach() {
    if (drawing_)
        drawing_->detach();
}

bool VideoView::rendering() const {
    return drawing_ && drawing_->rendering();
}

void VideoView::takeFrame() {
    if (drawing_)
        drawing_->takeFrame();
}

void VideoView::setBlank(bool blank) {
    blank_ = blank;
    if (drawing_)
        drawing_->setBlank(blank);
}

bool VideoView::blank() const {
    return blank_;
}

void VideoView::setPointerHidden(bool hidden) {
    pointerHidden_ = hidden;
    if (drawing_)
        drawing_->setPointerHidden(hidden);
}

} // namespace player
