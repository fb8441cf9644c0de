/*
 * Reads the variables start-up needs from the process as raw bytes, and derives the Wayland socket
 * path and display name. Both use the default wayland-0.
 */
#include "Environment.h"

namespace Startup {

Environment Environment::fromProcess()
{
    // The initializers are positional and must follow Environment's field order. qpaPlatform is
    // set only when the variable exists, so set but empty differs from unset.
    Environment env{qgetenv("DISPLAY"),          qgetenv("WAYLAND_DISPLAY"),
                    qgetenv("XDG_RUNTIME_DIR"),  std::nullopt,
                    qgetenv("XDG_SESSION_TYPE"), qgetenv("XDG_CURRENT_DESKTOP")};
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        env.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    env.qtScaleSet = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") || qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS");
    return env;
}

QByteArray Environment::waylandSocket() const
{
    const QByteArray name = waylandDisplay.isEmpty() ? QByteArray("wayland-0") : waylandDisplay;
    if (name.startsWith('/'))
        return name;
    // For example, "wayland-1" under "/run/user/1000" gives "/run/user/1000/wayland-1". A relative
    // name with no runtime dir gives an empty path.
    return runtimeDir.isEmpty() ? QByteArray() : runtimeDir + '/' + name;
}

QString Environment::waylandName() const
{
    return waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : QString::fromLocal8Bit(waylandDisplay);
}

} // namespace Startup
