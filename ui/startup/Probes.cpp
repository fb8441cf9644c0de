/*
 * Builds the real probes from one deadline, fixed when real() is called and captured by every
 * timed look. Time spent before a look is therefore taken from the same budget. The plugin and
 * file-limit checks are untimed.
 */
#include "Probes.h"

#include "WaylandLook.h"
#include "XLook.h"

#include <QCoreApplication>
#include <QDir>

#include <limits>

#include <sys/resource.h>

namespace Startup {

namespace {

// Whether Qt's plugin folders hold a platform plugin of that name, as Qt's
// own plugins are named (libqxcb.so, libqwayland-generic.so).
bool pluginThere(const QString &platform)
{
    // For example, "wayland-egl:opt" becomes "wayland", which matches libqwayland.so or
    // libqwayland-*.so in any library path's platforms folder.
    const QString name = platform.section(u':', 0, 0).section(u'-', 0, 0);
    for (const QString &folder : QCoreApplication::libraryPaths())
        if (!QDir(folder + QStringLiteral("/platforms"))
                 .entryList({QStringLiteral("libq%1.so").arg(name), QStringLiteral("libq%1-*.so").arg(name)},
                            QDir::Files)
                 .isEmpty())
            return true;
    return false;
}

int openFileLimit()
{
    rlimit limit{};
    // A failed query or no limit counts as the largest int, so the filesNeeded check passes.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    // A finite limit above int's range is clamped to it.
    return int(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<int>::max()));
}

} // namespace

Probes Probes::real(std::chrono::milliseconds budget)
{
    // spent below turns true once fewer than 250 ms of this deadline are left.
    const Deadline deadline = Clock::now() + budget;
    return {
        [deadline](const QByteArray &display) { return askX(display, deadline); },
        [deadline](const QByteArray &path) { return askWayland(path, deadline); },
        pluginThere,
        openFileLimit,
        [deadline](const QByteArray &display) { return askXScale(display, deadline); },
        [deadline](const QByteArray &path) { return askWaylandScale(path, deadline); },
        [deadline](const QByteArray &display) { return askWindowScale(display, deadline); },
        // Qt 6.5 is the first to draw at Wayland's fractional scales.
        QT_VERSION >= QT_VERSION_CHECK(6, 5, 0),
        [deadline] { return Clock::now() + std::chrono::milliseconds(250) >= deadline; },
    };
}

} // namespace Startup
