#include "platform/window_move.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>

#ifdef VEVEDOVODO_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace platform {
namespace {

// Where the left button last went down, as the window system reported it. The move starts from
// there: the handler that asks for it may run a little late, after the pointer has gone on.
class PressTracker final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton)
                lastPress = press->globalPosition().toPoint();
        }
        return false;
    }
    std::optional<QPoint> lastPress;
};

PressTracker*& pressTracker() {
    static PressTracker* tracker = nullptr;
    return tracker;
}

void trackPresses() {
    pressTracker() = new PressTracker(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(pressTracker());
}
Q_COREAPP_STARTUP_FUNCTION(trackPresses)

QPoint pressPosition() {
    const PressTracker* tracker = pressTracker();
    return tracker && tracker->lastPress ? *tracker->lastPress : QCursor::pos();
}

// Follows the pointer where the window system will not move the window itself (no window
// manager): the window keeps its offset to the pointer until the left button is released.
class PointerMove final : public QObject {
public:
    PointerMove(QWidget& window, QPoint offset) : window_(&window), offset_(offset) {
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

#ifdef VEVEDOVODO_HAVE_XCB
// An X window manager starts the move that we ask for only when our request reaches it; a button
// released before then leaves the window glued to the pointer until the next click. So we watch
// the button at the X server itself, and once it is up we tell the window manager to end the move.
// Had the move already ended with the release, as it does after every real drag, the window
// manager has nothing left to cancel.
class X11MoveGuard final : public QObject {
public:
    X11MoveGuard(xcb_connection_t* connection, QWidget& window)
        : connection_(connection), window_(&window), xid_(xcb_window_t(window.winId())) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        timer_.setInterval(25);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
        timer_.start();
    }

private:
    void check() {
        if (window_ && leftButtonDown())
            return;
        if (window_)
            cancelMove();
        timer_.stop();
        deleteLater();
    }

    bool leftButtonDown() {
        const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr),
            &std::free);
        return reply && (reply->mask & XCB_BUTTON_MASK_1);
    }

    void cancelMove() {
        static constexpr char name[] = "_NET_WM_MOVERESIZE";
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection_,
                                  xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr),
            &std::free);
        if (!atom)
            return;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xid_;
        message.type = atom->atom;
        message.data.data32[2] = 11; // _NET_WM_MOVERESIZE_CANCEL
        message.data.data32[3] = 1;  // the left button
        message.data.data32[4] = 1;  // asked for by an application
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    QPointer<QWidget> window_;
    xcb_window_t xid_;
    xcb_window_t root_ = 0;
    QTimer timer_;
};

void guardX11Move(QWidget& window) {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        new X11MoveGuard(x11->connection(), window);
}
#else
void guardX11Move(QWidget&) {}
#endif

} // namespace

void BeginWindowMove(QWidget& window) {
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // The window keeps the offset to the pointer that it had at the press; first it catches up
    // with whatever the pointer did before we got here.
    const QPoint offset = pressPosition() - window.frameGeometry().topLeft();
    const QPoint pointer = QCursor::pos();
    if (pointer - offset != window.frameGeometry().topLeft())
        window.move(pointer - offset);
    QWindow* handle = window.windowHandle();
    if (handle && handle->startSystemMove()) {
        guardX11Move(window);
        return;
    }
    new PointerMove(window, offset);
}

} // namespace platform
