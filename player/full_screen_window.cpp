#include "player/full_screen_window.h"

#include "platform/error.h"
#include "player/control_bar.h"
#include "player/video_view.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace player {

FullScreenWindow::FullScreenWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Tavro网络电视"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    view_ = new VideoView(this);
    bar_ = new ControlBar(this);
    bar_->setFullScreenShown(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(bar_);

    connect(view_, &VideoView::doubleClicked, this, &FullScreenWindow::leaveRequested);
    connect(bar_, &ControlBar::fullScreenClicked, this, &FullScreenWindow::leaveRequested);
}

void FullScreenWindow::showOn(const QRect& screenGeometry) {
    setGeometry(screenGeometry);
    showFullScreen();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void FullScreenWindow::keyPressEvent(QKeyEvent* event) {
    platform::Dispatch([&] {
        if (event->key() == Qt::Key_Escape)
            emit leaveRequested();
        else
            QWidget::keyPressEvent(event);
    });
}

void FullScreenWindow::closeEvent(QCloseEvent* event) {
    // Closing only leaves full screen; the window lives as long as its player.
    event->ignore();
    platform::Dispatch([&] { emit leaveRequested(); });
}

} // namespace player
