#pragma once

#include <QMouseEvent>
#include <QWidget>

namespace Toolkit {

// A click on a widget's own surface, not on one of its controls: pressed
// and released there with the left button.
inline bool pressOnSurface(const QWidget *widget, const QMouseEvent *event)
{
    return event->button() == Qt::LeftButton && !widget->childAt(event->position().toPoint());
}

inline bool releaseOnSurface(const QWidget *widget, const QMouseEvent *event, bool &pressed)
{
    const QPoint at = event->position().toPoint();
    const bool click = pressed && widget->rect().contains(at) && !widget->childAt(at);
    pressed = false;
    return click;
}

} // namespace Toolkit
