#include "Platform.h"

#include "Startup.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace Toolkit::Platform {

bool isX11()
{
    return Startup::isX11(QGuiApplication::platformName());
}

bool isWayland()
{
    return Startup::isWayland(QGuiApplication::platformName());
}

bool needsFramelessForNoTitle()
{
    return isWayland();
}

void keepOffTaskbar(QWidget *window)
{
    // X11 taskbars list every window that does not say otherwise, and KWin
    // does not leave owned dialogs out by itself. Qt 6 has no call for this
    // state short of Qt::Tool, which makes a utility window with another
    // title bar. Written before the window is mapped, the state is kept
    // when Qt adds its own there. The window is only read here: asking for
    // it earlier would make Qt give native windows to controls that
    // otherwise have none.
    if (!isX11())
        return;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    };
    const xcb_atom_t states[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()),
                        atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

} // namespace Toolkit::Platform
