#include "player/full_screen_window.h"

#include "platform/error.h"
#include "player/control_bar.h"
#include "player/texts.h"
#include "player/video_view.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace player {
namespace {

// How long the bar stays on the screen once the pointer has stopped moving.
constexpr int BarShownMs = 3000;

} // namespace

FullScreenWindow::FullScreenWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QString::fromUtf8(text::ProgramName));
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setMouseTracking(true);

    view_ = new VideoView(this);
    bar_ = new ControlBar(this);
    bar_->setFullScreenShown(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(bar_);

    barTimer_.setSingleShot(true);
    barTimer_.setInterval(BarShownMs);
    connect(&barTimer_, &QTimer::timeout, this,
            [this] { platform::Dispatch([this] { hideBarUnlessPointed(); }); });
    connect(view_, &VideoView::pointerMoved, this, &FullScreenWindow::pointerMoved);
    connect(view_, &VideoView::doubleClicked, this, &FullScreenWindow::leaveRequested);
    connect(bar_, &ControlBar::fullScreenClicked, this, &FullScreenWindow::leaveRequested);
}

void FullScreenWindow::showOn(const QRect& screenGeometry) {
    setGeometry(screenGeometry);
    showFullScreen();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    pointerMoved();
}

// The picture gets the whole screen while nobody moves the pointer; a move brings the bar and the
// pointer back.
void FullScreenWindow::pointerMoved() {
    if (!bar_->isVisible()) {
        bar_->show();
        view_->setPointerHidden(false);
    }
    barTimer_.start();
}

void FullScreenWindow::hideBarUnlessPointed() {
    if (!isVisible())
        return;
    // A pointer resting on the bar is about to use it.
    if (bar_->rect().contains(bar_->mapFromGlobal(QCursor::pos()))) {
        barTimer_.start();
        return;
    }
    bar_->hide();
    view_->setPointerHidden(true);
}

void FullScreenWindow::mouseMoveEvent(QMouseEvent* event) {
    pointerMoved();
    QWidget::mouseMoveEvent(event);
}

void FullScreenWindow::keyPressEvent(QKeyEvent* event) {
    platform::Dispatch([&] {
        if (event->key() == Qt::Key_Escape)
            emit leaveRequested();
        else if (event->key() == Qt::Key_Space)
            emit pauseToggleRequested();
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
