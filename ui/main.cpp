#include "Form1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // Without a display Qt aborts with a long platform-plugin message; say it plainly.
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")
                            || std::getenv("QT_QPA_PLATFORM");
    if (!hasDisplay) {
        std::fputs("vexlor: no graphical display found; run it from a desktop session, or start "
                   "a virtual one with `Xvfb :99 &` and `export DISPLAY=:99`.\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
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
