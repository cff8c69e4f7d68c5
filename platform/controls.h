#pragma once

#include "platform/data_object.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace platform {

// Mouse buttons as the classic mouse events number them.
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;

using MouseHandler = std::function<void(int button, int shift, float x, float y)>;
using DragOverHandler = std::function<void(DataObject& data, int& effect)>;
using DragDropHandler = std::function<void(DataObject& data)>;

int ButtonOf(Qt::MouseButton button);
int ShiftOf(Qt::KeyboardModifiers modifiers);

// An image area: draws its picture (if any), otherwise lets the window's face show through.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent);

    void setPicture(const QPixmap& picture);
    void setStretch(bool stretch) { stretch_ = stretch; }
    // Accepting drops is only on for controls that have drop handlers.
    void setDropHandlers(DragOverHandler over, DragDropHandler drop);

    std::function<void()> Click;
    MouseHandler MouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPixmap picture_;
    bool stretch_ = false;
    DragOverHandler dragOver_;
    DragDropHandler dragDrop_;
};

// A label with a transparent background, drawn on the window's face.
class LabelControl : public QLabel {
    Q_OBJECT
public:
    LabelControl(QWidget* parent, const QString& caption, QColor textColour);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }

    std::function<void()> Click;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Both kinds of drop target answer a drag the same way.
int AskDropEffect(const DragOverHandler& over, const QMimeData* data);

} // namespace platform
