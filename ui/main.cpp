#include "Appearance.h"
#include "Chooser.h"
#include "Form1.h"
#include "Watch.h"

#include <QApplication>

using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    Startup::keepStandardStreams();
    // All the looks at the displays together take no longer than this: one
    // that does not answer within it is passed over or named.
    Startup::Chooser chooser(Startup::Environment::fromProcess(), Startup::Probes::real(3s));
    Startup::Watch watch(chooser, chooser.prepare());
    QApplication app(argc, argv);
    chooser.letGo();
    watch.setPlatform(QGuiApplication::platformName());
    if (QGuiApplication::screens().isEmpty())
        watch.fail(QStringLiteral("the window system \"%1\" has no screen to show windows on")
                       .arg(QGuiApplication::platformName()));
    QApplication::setApplicationName(QStringLiteral("Vexlor"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vexlor.Vexlor"));
    Toolkit::Appearance::follow();
    // Some platforms fail only when the first window is made.
    Toolkit::Show<Form1>(nullptr);
    watch.done();

    const int status = QApplication::exec();
    // Unloaded windows are deleted on the next event-loop turn, which the
    // loop that just ended will not take.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
