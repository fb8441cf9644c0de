#include "ScreenPixels.h"

#include "Desktop.h"
#include "Platform.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace Toolkit {

namespace {

// Qt's scale on X11, where it alone scales (the server does not), for the
// clients that take the server's pixels.
qreal scale(const QWidget *widget)
{
    static const bool serverPixels = Platform::isX11() && !Desktop::running("GNOME");
    if (!serverPixels || !widget)
        return 1;
    const QWindow *window = widget->window()->windowHandle();
    return window ? window->devicePixelRatio() : widget->devicePixelRatioF();
}

// Qt keeps each screen's corner where the server has it and scales from
// there.
QPointF corner(const QWidget *widget)
{
    const QScreen *screen = widget->screen();
    return screen ? QPointF(screen->geometry().topLeft()) : QPointF();
}

// On Wayland a client knows no place on screen: its places count from its
// window, to which a compositor adds the window's own place. The window
// it knows begins at the title bar that Qt draws where the compositor
// draws none (GNOME's), not below it.
QMargins decoration(const QWidget *widget)
{
    if (!Platform::isWayland() || !widget)
        return {};
    const QWindow *window = widget->window()->windowHandle();
    return window ? window->frameMargins() : QMargins();
}

// Where the window's content begins within it.
QPoint belowTitleBar(const QWidget *widget)
{
    const QMargins margins = decoration(widget);
    return {margins.left(), margins.top()};
}

} // namespace

QRect toScreenPixels(const QRect &rect, const QWidget *widget)
{
    const qreal factor = scale(widget);
    if (rect.isNull())
        return rect;
    if (factor == 1)
        return rect.translated(belowTitleBar(widget));
    const QPointF origin = corner(widget);
    // Rounded as Qt rounds a window's own place and size for the server.
    return QRect(((QPointF(rect.topLeft()) - origin) * factor + origin).toPoint(),
                 (QSizeF(rect.size()) * factor).toSize());
}

QRect windowOnScreen(const QRect &rect, const QWidget *window)
{
    if (Platform::isWayland())
        return QRect(rect.topLeft(), rect.size().grownBy(decoration(window)));
    return toScreenPixels(rect, window);
}

QPoint fromScreenPixels(const QPoint &point, const QWidget *widget)
{
    const qreal factor = scale(widget);
    if (factor == 1)
        return point - belowTitleBar(widget);
    // The pixel of Qt's that holds the server's.
    const QPointF origin = corner(widget);
    const QPointF inQt = (QPointF(point) - origin) / factor + origin;
    return QPoint(int(std::floor(inQt.x())), int(std::floor(inQt.y())));
}

} // namespace Toolkit
