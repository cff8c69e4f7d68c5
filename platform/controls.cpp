#include "platform/controls.h"

#include "platform/error.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace platform {
namespace {

const std::function<void()>* clickOf(QObject* control) {
    if (auto* image = qobject_cast<ImageControl*>(control))
        return &image->Click;
    if (auto* label = qobject_cast<LabelControl*>(control))
        return &label->Click;
    return nullptr;
}

// What a screen reader sees of a control: a clickable one is something to press, which does
// what a click does; one without a click is only a picture or a text.
class ControlAccessible final : public QAccessibleWidget {
public:
    ControlAccessible(QWidget* control, QAccessible::Role pressable, QAccessible::Role plain)
        : QAccessibleWidget(control, plain), pressable_(pressable), plain_(plain) {}

    QAccessible::Role role() const override { return clickable() ? pressable_ : plain_; }

    // A label without a name of its own is named by its caption, whatever it says now.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (clickable())
            names.prepend(pressAction());
        return names;
    }

    // The press runs after the assistive technology's request has been answered: the command may
    // open a menu or a dialog with a loop of its own.
    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!clickable())
            return;
        QTimer::singleShot(0, widget(), [control = widget()] {
            if (const std::function<void()>* click = clickOf(control); click && *click) {
                const std::function<void()> run = *click; // the command may delete the control
                Dispatch(run);
            }
        });
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool clickable() const {
        const std::function<void()>* click = clickOf(object());
        return click && *click;
    }
    QAccessible::Role pressable_;
    QAccessible::Role plain_;
};

QAccessibleInterface* accessibleControl(const QString& className, QObject* object) {
    // A form is a window of its own to assistive technology, named by its caption.
    if (className == QLatin1String("platform::Form"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("platform::ImageControl"))
        return new ControlAccessible(static_cast<QWidget*>(object), QAccessible::Button,
                                     QAccessible::Graphic);
    if (className == QLatin1String("platform::LabelControl"))
        return new ControlAccessible(static_cast<QWidget*>(object), QAccessible::Link,
                                     QAccessible::StaticText);
    return nullptr;
}

// Installed before any window exists: an interface that Qt has made for a widget is kept for its
// whole life, and the forms announce their captions while they are being built.
[[maybe_unused]] const bool accessibleControlsInstalled = [] {
    QAccessible::installFactory(accessibleControl);
    return true;
}();

} // namespace

int ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

int ShiftOf(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

qreal PaintRatio(const QPainter& painter) {
    const QTransform toDevice = painter.deviceTransform();
    return std::hypot(toDevice.m11(), toDevice.m12());
}

// Qt's X11 back end hands a picture cursor's hot spot to the server as it is, in the picture's
// own pixels, where the other back ends take it in logical pixels.
QCursor MakeCursor(const QPixmap& picture, QPoint hotSpot) {
    const qreal ratio = picture.devicePixelRatio();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        hotSpot = QPoint(qRound(hotSpot.x() * ratio), qRound(hotSpot.y() * ratio));
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}

void MouseIcon::set(QWidget& control, CursorSource source) {
    source_ = std::move(source);
    ratio_ = 0;
    apply(control);
}

// A window that moves to another screen tells its controls; a screen whose scale changes under
// the window does not, so the ratio is looked at again whenever the pointer comes in.
void MouseIcon::follow(QWidget& control, const QEvent& event) {
    if (event.type() == QEvent::ScreenChangeInternal || event.type() == QEvent::Enter)
        apply(control);
}

void MouseIcon::apply(QWidget& control) {
    if (!source_)
        return;
    const qreal ratio = control.devicePixelRatioF();
    if (ratio == ratio_)
        return;
    ratio_ = ratio;
    Dispatch([&] { control.setCursor(source_(ratio)); });
}

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ImageControl::setPicture(PictureSource source) {
    source_ = std::move(source);
    shown_ = QPixmap();
    shownRatio_ = 0;
    update();
}

void ImageControl::setStretch(bool stretch) {
    stretch_ = stretch;
    update();
}

void ImageControl::setDropHandlers(DragOverHandler over, DragDropHandler drop) {
    drops_.set(std::move(over), std::move(drop));
    setAcceptDrops(true);
}

bool ImageControl::event(QEvent* event) {
    mouseIcon_.follow(*this, *event);
    return QWidget::event(event);
}

// The picture is drawn at the ratio of the surface it lands on, pixel for pixel: a window that
// moves to a screen of another scale, or a stretched picture whose control changed size, gets a
// picture drawn afresh from the source rather than a resampled one.
void ImageControl::paintEvent(QPaintEvent*) {
    if (!source_)
        return;
    QPainter painter(this);
    const qreal ratio = PaintRatio(painter);
    const QSize wanted = stretch_ ? size() : QSize();
    if (shown_.isNull() || ratio != shownRatio_ || wanted != shownSize_) {
        Dispatch([&] { shown_ = source_(wanted, ratio); });
        shownRatio_ = ratio;
        shownSize_ = wanted;
    }
    painter.drawPixmap(QPointF(0, 0), shown_);
}

// A press on a control is the control's own: it never reaches the window's face behind it.
void ImageControl::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (MouseDown) {
        const int button = ButtonOf(event->button());
        const int shift = ShiftOf(event->modifiers());
        const QPointF at = event->position() * 15.0;
        Dispatch([&] { MouseDown(button, shift, float(at.x()), float(at.y())); });
    }
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    if (Click && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Dispatch(Click);
}

void ImageControl::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void ImageControl::dragMoveEvent(QDragMoveEvent* event) {
    drops_.dragMove(event);
}

void ImageControl::dropEvent(QDropEvent* event) {
    drops_.drop(event);
}

LabelControl::LabelControl(QWidget* parent, const QString& caption, QColor textColour)
    : QLabel(caption, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, textColour);
    setPalette(colours);
    setTextFormat(Qt::PlainText);
}

bool LabelControl::event(QEvent* event) {
    mouseIcon_.follow(*this, *event);
    return QLabel::event(event);
}

void LabelControl::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void LabelControl::mouseReleaseEvent(QMouseEvent* event) {
    if (Click && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Dispatch(Click);
}

} // namespace platform
