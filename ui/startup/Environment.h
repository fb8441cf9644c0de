#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Startup {

// What start-up reads of its environment, as bytes: a path need not be UTF-8.
struct Environment {
    QByteArray display;          // DISPLAY
    QByteArray waylandDisplay;   // WAYLAND_DISPLAY
    QByteArray runtimeDir;       // XDG_RUNTIME_DIR
    std::optional<QByteArray> qpaPlatform; // QT_QPA_PLATFORM, when set at all
    QByteArray sessionType;      // XDG_SESSION_TYPE
    QByteArray currentDesktop;   // XDG_CURRENT_DESKTOP
    bool qtScaleSet = false;     // QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS

    static Environment fromProcess();
    // The Wayland socket libwayland connects to: WAYLAND_DISPLAY (by
    // default wayland-0) under XDG_RUNTIME_DIR unless it is a path itself.
    QByteArray waylandSocket() const;
    QString waylandName() const;
};

} // namespace Startup
