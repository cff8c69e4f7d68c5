#pragma once

#include "platform/drop_target.h"

#include <QWidget>

struct mpv_handle;

namespace player {

class VideoDrawing;

// Shows the engine's video through the render API, drawn in OpenGL or in software (see
// drawing_path.h). On the OpenGL path the picture is drawn straight into a native
// child window of its own (an OpenGL window in a container), not into a widget that the window
// then composes: the window around it stays a plain raster window, and each frame costs one
// draw of the video's rectangle instead of a recomposition of the whole window. The render
// context belongs to that window's GL context; to show the video elsewhere it is released here
// and made anew on another view.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget* parent = nullptr);
    ~VideoView() override;

    // From now on the engine renders here: at once when the GL context exists, else as soon as
    // the view is first shown.
    void attach(mpv_handle* engine);
    // Frees the render context with its GL context current.
    void detach();
    bool rendering() const;
    // Takes the engine's newest frame without drawing it, so that the engine never waits on us.
    void takeFrame();
    // A blank view shows black instead of the engine's last picture: nothing plays any more,
    // and a picture left behind would claim that something does.
    void setBlank(bool blank);
    bool blank() const;
    void setPointerHidden(bool hidden);

signals:
    // A render context was made here: the engine can be given video again.
    void renderReady();
    void doubleClicked();
    void menuRequested(const QPoint& globalPos);
    // Files dropped on the picture, full paths in the order of the drag.
    void filesDropped(const QStringList& paths);
    // The wheel turned over the picture, in eighths of a degree (positive: away from the user).
    void wheelTurned(int eighths);
    void pointerMoved();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    VideoDrawing& drawing();

    VideoDrawing* drawing_ = nullptr;
    platform::DropTarget drops_;
    bool blank_ = false;
    bool pointerHidden_ = false;
};

} // namespace player
