#include "platform/window_move.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {
namespace {

// Follows the pointer where the window system will not move the window itself (no window
// manager): the window keeps its offset to the pointer until the left button is released.
class PointerMove final : public QObject {
public:
    PointerMove(QWidget& window, QPoint pointer)
        : window_(&window), offset_(pointer - window.frameGeometry().topLeft()) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (window_ && (move->buttons() & Qt::LeftButton))
                window_->move(move->globalPosition().toPoint() - offset_);
        } else if (event->type() == QEvent::MouseButtonRelease || !window_) {
            deleteLater();
            qApp->removeEventFilter(this);
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPoint offset_;
};

} // namespace

void BeginWindowMove(QWidget& window) {
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    QWindow* handle = window.windowHandle();
    if (handle && handle->startSystemMove())
        return;
    new PointerMove(window, QCursor::pos());
}

} // namespace platform
