#pragma once

// Choosing the window system and, when none can be used, telling the user
// why in one plain line. Qt Core only, so that it runs before any window
// system is opened and a test can drive it with made-up answers.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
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

// What a display's socket did when asked for the window system's greeting.
enum class Answer {
    Answers,   // greeted us: the window system is there and working
    Refused,   // an X server that wants a cookie we do not have
    NoAnswer,  // took the connection, said nothing within the deadline
    Closed,    // took the connection and hung up on it
    NotThere,  // nothing listens
    OutOfFiles // no file descriptor left to ask with
};

struct Probe {
    Answer answer = Answer::NotThere;
    QString detail; // the server's own reason, for Refused
};

// The looks start-up takes. The real ones talk to sockets and read Qt's
// plugin folders; a test gives its own.
struct Probes {
    std::function<Probe(const QByteArray &display)> x;
    std::function<Probe(const QByteArray &socketPath)> wayland;
    std::function<bool(const QString &platform)> plugin;
    std::function<int()> fileLimit; // how many files the process may open
    // The scale X clients draw themselves at (Xft.dpi over 96), and the
    // largest scale of the compositor's outputs (1.5, say); asked only on
    // KDE Plasma and GNOME, where both could serve. Without them, X is
    // taken as sharp.
    std::function<double(const QByteArray &display)> xScale;
    std::function<double(const QByteArray &socketPath)> waylandScale;
    // The window scale an X desktop gives GTK programs (XSETTINGS'
    // Gdk/WindowScalingFactor), asked only on Xfce: its settings set that
    // alone for a HiDPI screen, and Qt reads only Xft.dpi.
    std::function<int(const QByteArray &display)> windowScale;
    // This Qt draws native windows at a fractional scale as it is.
    bool drawsFractions = false;

    static Probes real(std::chrono::milliseconds deadline);
};

// The answer to "which window system is this", from a platform name.
bool isWayland(const QString &platform);
bool isX11(const QString &platform);

// The platform list for QT_QPA_PLATFORM, or the one line that says why
// there is none; and the factor for QT_SCALE_FACTOR, where the desktop's
// scale would otherwise not reach Qt.
struct Plan {
    QStringList platforms;
    QString failure;
    int scaleFactor = 1;
};

class Chooser
{
public:
    Chooser(Environment environment, Probes probes);

    Plan plan();
    // Why Qt could not start on the platform; qtSaid is Qt's last word, used
    // for platforms nothing here can look at.
    QString cause(const QString &platform, const QString &qtSaid = {});
    // The display went away while Qt was starting: asks once more.
    QString causeAfterExit(const QString &platform);
    // Asks the displays again rather than trusting earlier answers.
    void forget();

private:
    const Probe &x();
    const Probe &wayland();
    bool answers(const QString &platform);
    bool x11Soft();
    int scaleFactor(const QString &platform);
    QString displayCause(const QString &platform, const Probe &probe) const;

    Environment env_;
    Probes probes_;
    std::optional<Probe> x_, wayland_;
};

// Below this many open files GLib, Qt and the display connection cannot
// all start; measured on X with the accessibility bus, with some to spare.
constexpr int filesNeeded = 16;

// A setting of an X desktop's settings daemon, from its XSETTINGS as the
// daemon's window holds them: an int or a string (as bytes); nothing for a
// colour, a setting not there, or settings cut short.
QVariant xsetting(const QByteArray &settings, const QByteArray &name);

// The one line on stderr, and exit code 1.
[[noreturn]] void giveUp(const QString &cause);

} // namespace Startup
