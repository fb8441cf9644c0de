#include "Platform.h"

#include "Desktop.h"
#include "XSettings.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace Toolkit::Platform {

namespace {

xcb_connection_t *x11Connection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, quint16(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The settings daemon rewrites its window's settings for each change; Qt
// watches that window already, and its events pass through here.
class GtkThemeWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    GtkThemeWatch(xcb_connection_t *connection, xcb_window_t owner, xcb_atom_t settings,
                  std::function<void(const QString &)> changed, QObject *parent)
        : QObject(parent)
        , connection_(connection)
        , owner_(owner)
        , settings_(settings)
        , changed_(std::move(changed))
    {
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, owner_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        QCoreApplication::instance()->installNativeEventFilter(this);
        theme_ = read();
    }

    QString theme() const { return theme_; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == owner_ && property->atom == settings_) {
            if (const QString theme = read(); theme != theme_) {
                theme_ = theme;
                changed_(theme_);
            }
        }
        return false;
    }

private:
    QString read() const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, false, owner_, settings_, XCB_ATOM_ANY, 0, 16384), nullptr);
        QByteArray settings;
        if (reply && reply->format == 8)
            settings = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
        std::free(reply);
        return QString::fromUtf8(Desktop::xsetting(settings, "Net/ThemeName").toByteArray());
    }

    xcb_connection_t *connection_;
    xcb_window_t owner_;
    xcb_atom_t settings_;
    std::function<void(const QString &)> changed_;
    QString theme_;
};

} // namespace

bool isX11()
{
    return Desktop::isX11(QGuiApplication::platformName());
}

bool isWayland()
{
    return Desktop::isWayland(QGuiApplication::platformName());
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
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t states[] = {atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()),
                        atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

QString followGtkTheme(QObject *context, std::function<void(const QString &theme)> changed)
{
    xcb_connection_t *connection = isX11() ? x11Connection() : nullptr;
    if (!connection)
        return {};
    const QByteArray selection = Desktop::xsettingsSelection(qgetenv("DISPLAY"));
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom(connection, selection)), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    const xcb_atom_t settings = atom(connection, Desktop::xsettingsProperty);
    if (owner == XCB_WINDOW_NONE || settings == XCB_ATOM_NONE)
        return {};
    return (new GtkThemeWatch(connection, owner, settings, std::move(changed), context))->theme();
}

} // namespace Toolkit::Platform
