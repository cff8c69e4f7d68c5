#pragma once

#include <QOpenGLWidget>

struct mpv_handle;
struct mpv_render_context;

namespace player {

// Draws the engine's video through the render API. The render context belongs to this widget's
// GL context; to show the video elsewhere it is released here and made anew on another view.
class VideoView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget* parent = nullptr);
    ~VideoView() override;

    // From now on the engine renders here: at once when the GL context exists, else as soon as
    // the widget is first shown.
    void attach(mpv_handle* engine);
    // Frees the render context with this widget's GL context current.
    void detach();
    bool rendering() const { return render_ != nullptr; }

signals:
    // A render context was made here: the engine can be given video again.
    void renderReady();
    void doubleClicked();
    void menuRequested(const QPoint& globalPos);

protected:
    void initializeGL() override;
    void paintGL() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static void onUpdate(void* self);
    void processUpdate();
    void createRender();
    void freeRender();

    mpv_handle* engine_ = nullptr;
    mpv_render_context* render_ = nullptr;
};

} // namespace player
