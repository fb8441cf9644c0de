#include "Form1.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <cstdlib>

namespace {

// What Qt said while it looked for a display, to tell the user in one plain
// line what is wrong instead of Qt's advice to reinstall.
QStringList platformMessages;
QtMessageHandler qtHandler = nullptr;

QString environment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QStringLiteral("(not set)") : value;
}

[[noreturn]] void noDisplay()
{
    const auto said = [](const char *text) {
        return platformMessages.filter(QLatin1StringView(text)).size() > 0;
    };
    const bool waylandMissing = said("Could not find the Qt platform plugin \"wayland\"");
    const bool waylandFailed = said("Could not load the Qt platform plugin \"wayland\"");
    // Without DISPLAY, X was only Qt's last resort, not the user's choice.
    const bool xFailed = said("could not connect to display") && qEnvironmentVariableIsSet("DISPLAY");

    QStringList problems;
    if (waylandMissing)
        problems << QStringLiteral("WAYLAND_DISPLAY is set (%1) but Qt's Wayland support is not "
                                   "installed: apt-get install qt6-wayland")
                        .arg(environment("WAYLAND_DISPLAY"));
    if (waylandFailed)
        problems << QStringLiteral("cannot connect to the Wayland display %1")
                        .arg(environment("WAYLAND_DISPLAY"));
    if (xFailed)
        problems << QStringLiteral("cannot open the X display %1; is the desktop running? (For "
                                   "a virtual one: `Xvfb :99 &` and `export DISPLAY=:99`)")
                        .arg(environment("DISPLAY"));
    if (problems.isEmpty())
        problems << platformMessages.value(0, QStringLiteral("no window system could be used"));
    std::fprintf(stderr, "vexlor: %s\n", qPrintable(problems.join(QStringLiteral("; and "))));
    std::_Exit(1);
}

void watchPlatformStart(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(u"no Qt platform plugin could be initialized"))
        noDisplay();
    if (context.category && QByteArrayView(context.category).startsWith("qt.qpa")) {
        platformMessages << message;
        return;
    }
    if (qtHandler)
        qtHandler(type, context, message);
}

// libwayland complains on its own lines before Qt can say anything when
// the Wayland display is not there; look for its socket first.
bool waylandSocketThere()
{
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    std::error_code error;
    if (display.startsWith(u'/'))
        return std::filesystem::is_socket(display.toStdString(), error);
    return !runtime.isEmpty()
           && std::filesystem::is_socket((runtime + u'/' + display).toStdString(), error);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")
                            || std::getenv("QT_QPA_PLATFORM");
    if (!hasDisplay) {
        std::fputs("vexlor: no graphical display found; run it from a desktop session, or start "
                   "a virtual one with `Xvfb :99 &` and `export DISPLAY=:99`.\n",
                   stderr);
        return 1;
    }

    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !waylandSocketThere()
        && (platform.isEmpty() || platform.startsWith(u"wayland"))) {
        if (platform.isEmpty() && qEnvironmentVariableIsSet("DISPLAY")) {
            qputenv("QT_QPA_PLATFORM", "xcb"); // what Qt would fall back to anyway
        } else {
            std::fprintf(stderr, "vexlor: cannot connect to the Wayland display %s; is the desktop "
                                 "running?\n", qPrintable(qEnvironmentVariable("WAYLAND_DISPLAY")));
            return 1;
        }
    }

    qtHandler = qInstallMessageHandler(watchPlatformStart);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    platformMessages.clear();
    QApplication::setApplicationName(QStringLiteral("Vexlor"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vexlor.Vexlor"));

    Toolkit::Show<Form1>(nullptr);
    const int status = QApplication::exec();
    // Unloaded windows are deleted on the next event-loop turn, which the
    // loop that just ended will not take.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
