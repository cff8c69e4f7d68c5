/*
 * Sends mouse events straight to a widget through QApplication::sendEvent, so they are handled
 * before the call returns. click is a left press followed by a release at the same point.
 */
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Real press and release events, delivered the way Qt delivers them to a widget.
inline void press(QWidget* widget, Qt::MouseButton button, QPoint at = {2, 2}) {
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void release(QWidget* widget, Qt::MouseButton button, QPoint at = {2, 2}) {
    // After a release, no button is held, while `button` still names the one released.
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, QPoint at = {2, 2}) {
    press(widget, Qt::LeftButton, at);
    release(widget, Qt::LeftButton, at);
}
