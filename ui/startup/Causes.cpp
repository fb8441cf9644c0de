/*
 * Chooser's messages for the user. Probe answers and plugin checks become a single line saying why
 * a window system cannot be used. cause looks at the display first, then at Qt's plugin, and falls
 * back on Qt's own words only when both are there. causeAfterExit asks the display again after Qt
 * has quit. giveUp prints the line and exits.
 */
#include "Chooser.h"

#include "Desktop.h"

#include <cstdio>
#include <cstdlib>

// The cause is found by looking (does the display's socket greet us, is the
// plugin there), not by reading the libraries' words, which change from one
// release to the next.

namespace Startup {

namespace {

// Added wherever no X display is set or one cannot be opened.
const QString virtualDisplay =
    QStringLiteral("For a virtual one: `Xvfb :99 &` and `export DISPLAY=:99`.");

} // namespace

using Desktop::isWayland;
using Desktop::isX11;

// For example, a limit of 10 reads "only 10 files may be open at once ... at least 16".
QString Chooser::tooFewFiles(int limit) const
{
    return QStringLiteral("only %1 files may be open at once (ulimit -n), and a window needs "
                          "at least %2; raise the limit with `ulimit -n 1024`")
        .arg(limit)
        .arg(filesNeeded);
}

QString Chooser::noDisplay() const
{
    return QStringLiteral("no graphical display found; run it from a desktop session. ") + virtualDisplay;
}

// Names the display by its platform: WAYLAND_DISPLAY (by default wayland-0) for Wayland, DISPLAY
// otherwise. On Answers it returns an empty string.
QString Chooser::displayCause(const QString &platform, const Probe &probe) const
{
    const bool wayland = isWayland(platform);
    const QString name = wayland ? env_.waylandName() : QString::fromLocal8Bit(env_.display);
    const QString display = wayland ? QStringLiteral("the Wayland display %1").arg(name)
                                    : QStringLiteral("the X display %1").arg(name);
    switch (probe.answer) {
    case Answer::Answers:
        break;
    case Answer::NotThere:
        return wayland ? QStringLiteral("cannot connect to %1; is the desktop running?").arg(display)
                       : QStringLiteral("cannot open %1; is the desktop running? %2").arg(display, virtualDisplay);
    case Answer::Refused:
        return QStringLiteral("%1 refused the connection (%2); is XAUTHORITY set to this desktop's "
                              "cookie?")
            .arg(display, probe.detail.isEmpty() ? QStringLiteral("no reason given") : probe.detail);
    case Answer::NoAnswer:
        return QStringLiteral("%1 takes connections but does not answer; its %2 may be stopped or frozen")
            .arg(display, wayland ? QStringLiteral("compositor") : QStringLiteral("server"));
    case Answer::Closed:
        return QStringLiteral("%1 hung up without a word; its %2 may be ending")
            .arg(display, wayland ? QStringLiteral("compositor") : QStringLiteral("server"));
    case Answer::OutOfFiles:
        return QStringLiteral("cannot reach %1: the process may open no more files (ulimit -n)").arg(display);
    }
    // Reached only through Answers. cause calls this only after a probe has answered otherwise.
    return {};
}

// Checks run in order and stop at the first that fails. On X11 an empty DISPLAY is reported before
// x() is probed. For either display, the plugin is checked only after the display has answered.
// Any other platform is checked for its plugin alone.
QString Chooser::cause(const QString &platform, const QString &qtSaid)
{
    if (isWayland(platform)) {
        if (wayland().answer != Answer::Answers)
            return displayCause(platform, wayland());
        // The plain name "wayland" is asked for, whatever variant the platform string gives.
        if (!probes_.plugin(QStringLiteral("wayland")))
            return QStringLiteral("the Wayland display %1 is there, but Qt's Wayland support is "
                                  "not installed: apt-get install qt6-wayland")
                .arg(env_.waylandName());
    } else if (isX11(platform)) {
        if (env_.display.isEmpty())
            return QStringLiteral("no graphical display found: no X display is set (DISPLAY). ") + virtualDisplay;
        if (x().answer != Answer::Answers)
            return displayCause(platform, x());
        if (!probes_.plugin(platform))
            return QStringLiteral("the X display %1 is there, but Qt's X11 support is not "
                                  "installed: apt-get install qt6-qpa-plugins")
                .arg(QString::fromLocal8Bit(env_.display));
    } else if (!probes_.plugin(platform)) {
        return QStringLiteral("there is no window system \"%1\" (QT_QPA_PLATFORM) in this Qt").arg(platform);
    }
    // The display answered and the plugin is there: Qt's advice to
    // reinstall, given for any plugin that would not start, does not hold.
    QString said = qtSaid.section(u'\n', 0, 0).trimmed();
    // For example, "Could not load the plugin. Reinstalling the application may fix this problem."
    // becomes "Could not load the plugin.".
    if (const qsizetype reinstall = said.indexOf(QLatin1StringView("Reinstalling")); reinstall >= 0)
        said = said.left(reinstall).trimmed();
    return QStringLiteral("cannot start on the window system \"%1\": %2")
        .arg(platform, said.isEmpty() ? QStringLiteral("it gave no reason") : said);
}

// The probe cache is cleared even when the budget is spent, but a re-ask happens only for Wayland
// or X11 while time is left. If the display still answers, the generic message below is used.
QString Chooser::causeAfterExit(const QString &platform)
{
    // Past the budget a live display would look frozen: Qt's own words,
    // above ours, have to say it then.
    const bool canAsk = !probes_.spent || !probes_.spent();
    forget();
    if (canAsk && (isWayland(platform) || isX11(platform)) && !answers(platform))
        return cause(platform) + QStringLiteral(" (it went away while Vexlor was starting)");
    return QStringLiteral("the window system \"%1\" ended the program while it was starting; "
                          "the lines above are its own words")
        .arg(platform);
}

// _Exit skips atexit handlers and static destructors, so stderr is flushed by hand first.
void giveUp(const QString &cause)
{
    std::fprintf(stderr, "vexlor: %s\n", qPrintable(cause));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace Startup
