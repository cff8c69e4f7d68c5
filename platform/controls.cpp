#include "platform/controls.h"

#include "platform/error.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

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

int AskDropEffect(const DragOverHandler& over, const QMimeData* data) {
    int effect = vbDropEffectNone;
    if (over)
        Dispatch([&] {
            DataObject dragged(data);
            over(dragged, effect);
        });
    return effect;
}

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ImageControl::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void ImageControl::setDropHandlers(DragOverHandler over, DragDropHandler drop) {
    dragOver_ = std::move(over);
    dragDrop_ = std::move(drop);
    setAcceptDrops(true);
}

void ImageControl::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (stretch_)
        painter.drawPixmap(rect(), picture_);
    else
        painter.drawPixmap(0, 0, picture_);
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
    if (AskDropEffect(dragOver_, event->mimeData()) == vbDropEffectCopy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ImageControl::dropEvent(QDropEvent* event) {
    if (!dragDrop_)
        return;
    Dispatch([&] {
        DataObject dropped(event->mimeData());
        dragDrop_(dropped);
    });
    event->setDropAction(Qt::CopyAction);
    event->accept();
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

void LabelControl::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void LabelControl::mouseReleaseEvent(QMouseEvent* event) {
    if (Click && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Dispatch(Click);
}

} // namespace platform
