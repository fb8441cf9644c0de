/*
 * Answers, from plain strings, which window system a Qt platform name means and whether
 * XDG_CURRENT_DESKTOP lists a given desktop.
 */
#include "Desktop.h"

#include <QList>

namespace Desktop {

bool isWayland(const QString &platform)
{
    // Only the part before the first colon counts, so platform arguments after it are ignored.
    return platform.section(u':', 0, 0).startsWith(u"wayland");
}

bool isX11(const QString &platform)
{
    return platform.section(u':', 0, 0) == u"xcb";
}

bool named(const QByteArray &currentDesktop, QByteArrayView desktop)
{
    // "ubuntu:GNOME" splits into two names, so it matches "gnome".
    for (const QByteArray &name : currentDesktop.split(':'))
        if (name.compare(desktop, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool running(QByteArrayView desktop)
{
    return named(qgetenv("XDG_CURRENT_DESKTOP"), desktop);
}

} // namespace Desktop
