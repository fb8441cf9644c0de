#pragma once

// Looks at an X server over its wire, within a deadline, with the cookie
// libxcb would send.

#include "Probes.h"

namespace Startup {

// Whether the X server of a DISPLAY takes us; a greeted connection is held
// in the answer.
Probe askX(const QByteArray &display, Deadline deadline);

// What X clients are drawn at: Xft.dpi over 96; 1 without it.
double askXScale(const QByteArray &display, Deadline deadline);

// The window scale the desktop gives GTK programs (Gdk/WindowScalingFactor
// in its XSETTINGS); 1 without one.
int askWindowScale(const QByteArray &display, Deadline deadline);

} // namespace Startup
