#pragma once

#include <QTimer>
#include <QWidget>

namespace player {

class ControlBar;
class VideoView;

// Our own top-level window that shows the video on a whole screen. The engine does not do full
// screen for embedded video, and the embedded view cannot move here without losing its GL
// context, so this window has a view of its own.
class FullScreenWindow : public QWidget {
    Q_OBJECT
public:
    FullScreenWindow();

    VideoView* view() const { return view_; }
    ControlBar* bar() const { return bar_; }
    void showOn(const QRect& screenGeometry);

signals:
    // Esc, a double click, the bar's button or the window manager's close.
    void leaveRequested();
    void pauseToggleRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pointerMoved();
    void hideBarUnlessPointed();

    VideoView* view_;
    ControlBar* bar_;
    QTimer barTimer_;
};

} // namespace player
