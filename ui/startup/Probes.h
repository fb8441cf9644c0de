#pragma once

// The looks start-up takes before Qt opens a window system: does each
// display greet us, how is it scaled, is Qt's plugin for it there. The
// real ones talk to sockets and read Qt's plugin folders; a test gives its
// own.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace Startup {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

class Socket;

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
    // The connection that was greeted, held while the answer is kept: an
    // X server started without -noreset resets as its last client leaves,
    // and Qt, connecting right behind a look that hung up, would meet it
    // mid-reset.
    std::shared_ptr<const Socket> held = nullptr;
};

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
    // Whether the looks' time is up, or too little is left to tell a live
    // display from a frozen one; without it, never.
    std::function<bool()> spent = nullptr;

    // Every look shares one budget, which starts now: the start as a whole,
    // not each look, gives up on a display that does not answer.
    static Probes real(std::chrono::milliseconds budget);
};

// Below this many open files GLib, Qt and the display connection cannot
// all start; measured on X with the accessibility bus, with some to spare.
constexpr int filesNeeded = 16;

} // namespace Startup
