#pragma once

#include <QRect>

class QWidget;

namespace Toolkit {

// Places on screen as AT-SPI clients (magnifiers, Orca's mouse review) take
// them: on X11, in the X server's own pixels. Qt's bridge passes on its
// scaled ones (found on 6.4 and 6.8), half the real ones at scale 2, so a
// magnifier would land short of the control. GNOME Shell's magnifier is
// the exception: it reads places within the window and scales them by the
// shell's own factor, as GTK gives them, so under GNOME Qt's are left as
// they are. On Wayland, where a client knows no place on screen, they
// count from the window's outer corner, title bar included.
QRect toScreenPixels(const QRect &rect, const QWidget *widget);
// A window's own place: on Wayland, its title bar and frame included, as
// the compositor knows the window; clients take places within the window
// from its corner.
QRect windowOnScreen(const QRect &rect, const QWidget *window);
QPoint fromScreenPixels(const QPoint &point, const QWidget *widget);

} // namespace Toolkit
