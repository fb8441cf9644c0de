#pragma once

// What differs between the window systems, in one place: the rest of the
// toolkit asks here and never talks to X11 or Wayland itself.

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace Toolkit::Platform {

bool isX11();
bool isWayland();

// On Wayland Qt draws the decorations itself, a full title bar for any
// window with a border; a window without a title must ask for none at all.
bool needsFramelessForNoTitle();

// Asks X11 taskbars and pagers to leave the window out. Call it from the
// window's show event: the state must be there before the window is mapped.
void keepOffTaskbar(QWidget *window);

// The GTK theme an X desktop's settings daemon names (Net/ThemeName among
// its XSETTINGS: the theme picked in Xfce's Appearance, GNOME's gtk-theme),
// empty without one; `changed` hears each new one for as long as `context`
// lives.
QString followGtkTheme(QObject *context, std::function<void(const QString &theme)> changed);

} // namespace Toolkit::Platform
