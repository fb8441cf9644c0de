// The X11 states a window manager reads when a window is mapped, and not
// again: About and the splash must ask taskbars and pagers to leave them
// out by then. Runs on a real X server (Qt's xcb platform); the states are
// read over a connection of its own, as the window manager reads them, at
// the moment Qt has asked for each window to be mapped.

#include "Form1.h"
#include "Windows.h"
#include "frmAbout.h"
#include "frmSplash.h"

#include <QMap>
#include <QPlatformSurfaceEvent>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The atoms of a window's _NET_WM_STATE, by name, as the X server has them.
QStringList netWmStates(xcb_connection_t *x, xcb_window_t window)
{
    const auto atom = [x](const char *name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, false, std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(x, xcb_get_property(x, false, window, atom("_NET_WM_STATE"),
                                                   XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    QStringList names;
    if (!property)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
    for (int i = 0; i < xcb_get_property_value_length(property.get()) / 4; ++i) {
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> name(
            xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atoms[i]), nullptr), &std::free);
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                         xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

// Reads each new window's states when Qt maps it.
class AtMapping : public QObject
{
public:
    explicit AtMapping(xcb_connection_t *x)
        : x_(x)
    {
    }
    QMap<QString, QStringList> states; // by the window's object name

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (window && event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceCreated) {
            connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
                if (visible)
                    states[window->objectName()] = netWmStates(x_, xcb_window_t(window->winId()));
            });
        }
        return false;
    }

private:
    xcb_connection_t *x_;
};

} // namespace

class tst_platform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void taskbarStatesBeforeMapping();
};

void tst_platform::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void tst_platform::taskbarStatesBeforeMapping()
{
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(x));
    AtMapping watch(x);
    qApp->installEventFilter(&watch);

    auto *main = Toolkit::Show<Form1>(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(main));
    auto *about = openAbout<frmAbout>(main);
    QVERIFY(about);
    findEgg(about);
    QVERIFY(unlock<frmSplash>(about));
    qApp->removeEventFilter(&watch);

    const QStringList skip{QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"),
                           QStringLiteral("_NET_WM_STATE_SKIP_PAGER")};
    QCOMPARE(watch.states.size(), 3);
    for (auto [window, states] : watch.states.asKeyValueRange()) {
        const bool listed = window.startsWith(u"Form1");
        for (const QString &state : skip)
            QVERIFY2(states.contains(state) != listed,
                     qPrintable(window + QStringLiteral(": ") + states.join(u' ')));
    }
    Toolkit::Unload(main);
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    xcb_disconnect(x);
}

QTEST_MAIN(tst_platform)
#include "tst_platform.moc"
