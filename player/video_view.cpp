#include "player/video_view.h"

#include "platform/error.h"

#include <QContextMenuEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <mpv/render_gl.h>

namespace player {
namespace {

void* ProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

VideoView::VideoView(QWidget* parent) : QOpenGLWidget(parent) {
    setMinimumSize(1, 1);
}

VideoView::~VideoView() {
    detach();
    // QOpenGLWidget's own destructor destroys the GL context, when this part of the object is
    // already gone.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
}

void VideoView::attach(mpv_handle* engine) {
    engine_ = engine;
    if (context() && !render_) {
        makeCurrent();
        createRender();
        doneCurrent();
    }
}

void VideoView::detach() {
    engine_ = nullptr;
    if (!render_)
        return;
    makeCurrent();
    freeRender();
    doneCurrent();
    update();
}

void VideoView::initializeGL() {
    // Qt drops this widget's GL context when the widget changes windows; the render context
    // must go first, with that context still current.
    connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this,
        [this] {
            if (!render_)
                return;
            makeCurrent();
            freeRender();
            doneCurrent();
        },
        Qt::DirectConnection);
    if (engine_ && !render_)
        createRender();
}

void VideoView::createRender() {
    mpv_opengl_init_params glInit{&ProcAddress, nullptr};
    int advanced = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&render_, engine_, params) < 0) {
        render_ = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(render_, &VideoView::onUpdate, this);
    emit renderReady();
}

void VideoView::freeRender() {
    // Frees the context with this widget's GL context current; the engine stops calling back
    // before the free returns.
    mpv_render_context_free(render_);
    render_ = nullptr;
}

void VideoView::onUpdate(void* self) {
    // Runs on an engine thread: only a queued call, nothing of the engine itself.
    QMetaObject::invokeMethod(static_cast<VideoView*>(self), &VideoView::processUpdate,
                              Qt::QueuedConnection);
}

void VideoView::processUpdate() {
    if (!render_)
        return;
    // With advanced control every update callback must be answered, frame or not.
    makeCurrent();
    const uint64_t flags = mpv_render_context_update(render_);
    doneCurrent();
    if (flags & MPV_RENDER_UPDATE_FRAME)
        update();
}

void VideoView::paintGL() {
    if (!render_) {
        context()->functions()->glClearColor(0, 0, 0, 1);
        context()->functions()->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()),
                       static_cast<int>(width() * ratio), static_cast<int>(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(render_, params);
}

void VideoView::mouseDoubleClickEvent(QMouseEvent* event) {
    platform::Dispatch([&] {
        if (event->button() == Qt::LeftButton)
            emit doubleClicked();
    });
}

void VideoView::contextMenuEvent(QContextMenuEvent* event) {
    platform::Dispatch([&] { emit menuRequested(event->globalPos()); });
}

} // namespace player
