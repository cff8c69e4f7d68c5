#pragma once

#include "platform/data_object.h"
#include "platform/drop_target.h"

#include <QCursor>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QPainter;

namespace platform {

// Mouse buttons as the classic mouse events number them.
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;

using MouseHandler = std::function<void(int button, int shift, float x, float y)>;

// Pictures and pointers are drawn for the device pixel ratio they are shown at, so that they are
// as sharp on a 200 % screen as on a 100 % one. A picture source gets the logical size to fill
// (invalid: the picture's own size); the controls ask again whenever the size or ratio changes.
using PictureSource = std::function<QPixmap(QSize logicalSize, qreal devicePixelRatio)>;
using CursorSource = std::function<QCursor(qreal devicePixelRatio)>;

int ButtonOf(Qt::MouseButton button);
int ShiftOf(Qt::KeyboardModifiers modifiers);

// The device pixel ratio of what a painter paints on: the window's backing store, or a picture
// of another ratio that the window is being rendered into.
qreal PaintRatio(const QPainter& painter);

// A custom pointer from a picture drawn at some device pixel ratio, with its hot spot given in
// logical pixels of the picture.
QCursor MakeCursor(const QPixmap& picture, QPoint hotSpot);

// A control's custom pointer (its MouseIcon), drawn again for the new ratio when the control's
// window moves to a screen of another scale.
class MouseIcon {
public:
    void set(QWidget& control, CursorSource source);
    void follow(QWidget& control, const QEvent& event);

private:
    void apply(QWidget& control);
    CursorSource source_;
    qreal ratio_ = 0;
};

// An image area: draws its picture (if any), otherwise lets the window's face show through. To
// assistive technology a clickable image is a button that can be pressed.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent);

    void setPicture(PictureSource source);
    // A stretched picture is drawn for the control's own size instead of being scaled to it.
    void setStretch(bool stretch);
    void setMouseIcon(CursorSource source) { mouseIcon_.set(*this, std::move(source)); }
    // Accepting drops is only on for controls that have drop handlers.
    void setDropHandlers(DragOverHandler over, DragDropHandler drop);

    std::function<void()> Click;
    MouseHandler MouseDown;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    PictureSource source_;
    QPixmap shown_;
    QSize shownSize_;
    qreal shownRatio_ = 0;
    bool stretch_ = false;
    MouseIcon mouseIcon_;
    DropTarget drops_;
};

// A label with a transparent background, drawn on the window's face. Its accessible name is its
// caption, and follows it; a clickable label is a link that can be pressed.
class LabelControl : public QLabel {
    Q_OBJECT
public:
    LabelControl(QWidget* parent, const QString& caption, QColor textColour);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) {
        setText(caption);
        emit CaptionChange(caption);
    }
    void setMouseIcon(CursorSource source) { mouseIcon_.set(*this, std::move(source)); }

    std::function<void()> Click;

signals:
    // Outside the program's own windows (the desktop's media controls) the caption is news.
    void CaptionChange(const QString& caption);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MouseIcon mouseIcon_;
};

} // namespace platform
