#pragma once

// Which window system and which desktop this is, answered once for the
// start-up and the toolkit alike.

#include <QByteArray>
#include <QString>

namespace Desktop {

// From a Qt platform name (QT_QPA_PLATFORM's, or the one Qt settled on).
bool isWayland(const QString &platform);
bool isX11(const QString &platform);

// Whether XDG_CURRENT_DESKTOP, a list such as "ubuntu:GNOME", names this
// desktop ("GNOME", "KDE", "XFCE"), in any case.
bool named(const QByteArray &currentDesktop, QByteArrayView desktop);
// The same for this process's own XDG_CURRENT_DESKTOP.
bool running(QByteArrayView desktop);

} // namespace Desktop
