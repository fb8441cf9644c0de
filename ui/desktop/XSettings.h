#pragma once

// An X desktop's settings daemon (Xfce's, GNOME's on X11) keeps its
// settings, the XSETTINGS, in a property of a window of its own, which owns
// the selection _XSETTINGS_S<screen>. Reading them takes two X requests;
// each caller makes them its own way (over the wire before Qt starts,
// through Qt's xcb connection after), and both read the answer here.

#include <QByteArray>
#include <QVariant>

namespace Desktop {

// The selection the daemon owns for the screen a DISPLAY names
// ("host:1.2" is screen 2; no screen is screen 0).
QByteArray xsettingsSelection(const QByteArray &display);

// The property of the owner's window that holds the settings.
inline constexpr char xsettingsProperty[] = "_XSETTINGS_SETTINGS";

// A setting from that property's value: an int or a string (as bytes);
// nothing for a colour, a setting not there, or settings cut short.
QVariant xsetting(const QByteArray &settings, const QByteArray &name);

} // namespace Desktop
