#include "Chooser.h"

#include "Desktop.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace Startup {

namespace {

// GNOME and KDE Plasma give an ordinary Wayland client less than the same
// program on their Xwayland: GNOME draws it no title bar (Qt's stand-in cuts
// the title short) and places a dialog where it likes, KWin lists About and
// the splash in the taskbar and offers minimise and maximise buttons that
// the windows must not have. Their X11 window managers honour the hints.
bool prefersX11(const QByteArray &currentDesktop)
{
    return Desktop::named(currentDesktop, "GNOME") || Desktop::named(currentDesktop, "KDE");
}

} // namespace

Chooser::Chooser(Environment environment, Probes probes)
    : env_(std::move(environment))
    , probes_(std::move(probes))
{
}

const Probe &Chooser::x()
{
    if (!x_)
        x_ = probes_.x(env_.display);
    return *x_;
}

const Probe &Chooser::wayland()
{
    if (!wayland_)
        wayland_ = probes_.wayland(env_.waylandSocket());
    return *wayland_;
}

void Chooser::forget()
{
    x_.reset();
    wayland_.reset();
}

void Chooser::letGo()
{
    for (std::optional<Probe> *probe : {&x_, &wayland_})
        if (*probe)
            (*probe)->held.reset();
}

bool Chooser::answers(const QString &platform)
{
    if (Desktop::isWayland(platform))
        return wayland().answer == Answer::Answers;
    if (Desktop::isX11(platform))
        return !env_.display.isEmpty() && x().answer == Answer::Answers;
    return true; // nothing here can look at the others
}

// Every display the start may use is asked at once, each on a thread of
// its own, for all the start could want of it: the looks share one budget,
// and a frozen display spends it beside the others, not before them.
// `choosing`: the order is ours to choose, so the scales may count.
void Chooser::askAhead(const QStringList &platforms, bool choosing)
{
    const bool kde = Desktop::named(env_.currentDesktop, "KDE");
    const bool gnome = Desktop::named(env_.currentDesktop, "GNOME");
    const bool x11 = !env_.display.isEmpty() && std::ranges::any_of(platforms, Desktop::isX11);
    const bool wayland = std::ranges::any_of(platforms, Desktop::isWayland);
    const bool scales = choosing && x11 && wayland && probes_.waylandScale
                        && ((kde && probes_.xScale) || (gnome && probes_.drawsFractions));
    // Where no thread can be had, the X looks run here after all.
    std::future<void> xLooks = std::async(std::launch::async | std::launch::deferred, [this, x11, scales, kde] {
        if (!x11 || x().answer != Answer::Answers)
            return;
        if (scales && kde)
            xScale_ = probes_.xScale(env_.display);
        if (Desktop::named(env_.currentDesktop, "XFCE") && !env_.qtScaleSet && probes_.windowScale)
            windowScale_ = probes_.windowScale(env_.display);
    });
    if (wayland && this->wayland().answer == Answer::Answers && scales)
        waylandScale_ = probes_.waylandScale(env_.waylandSocket());
    xLooks.get();
}

// Where X windows come out soft and native ones sharp.
// KWin enlarges an X window drawn at a smaller scale than its output's
// (Plasma 5's default for legacy applications, "scaled by the system").
// Given "apply scaling themselves" and Plasma's Xft.dpi, the scales match,
// give or take the whole dots Xft.dpi is kept in.
// GNOME at a fractional scale enlarges X windows drawn at 1, or shrinks
// them from 2, while a Qt that draws at fractions is shown pixel for pixel.
bool Chooser::x11Soft() const
{
    if (!waylandScale_)
        return false;
    if (xScale_)
        return *waylandScale_ - *xScale_ > 0.05;
    return std::abs(*waylandScale_ - std::round(*waylandScale_)) > 0.01;
}

// Xfce's window scaling reaches GTK programs alone: its Xft.dpi leaves the
// scale out, where GNOME's puts it in. GTK draws its text at Xft.dpi times
// the window scale, and Qt, told the factor, does the same.
int Chooser::scaleFactor(const QString &platform) const
{
    return Desktop::isX11(platform) && windowScale_ ? std::max(1, *windowScale_) : 1;
}

Plan Chooser::plan()
{
    if (const int limit = probes_.fileLimit(); limit < filesNeeded)
        return {{}, tooFewFiles(limit)};

    // Empty, or nothing but separators: Qt's own choice, as for Qt itself.
    QStringList platforms;
    if (env_.qpaPlatform)
        platforms = QString::fromLocal8Bit(*env_.qpaPlatform).split(u';', Qt::SkipEmptyParts);
    const bool choosing = platforms.isEmpty();
    if (choosing) {
        const bool waylandSession = !env_.waylandDisplay.isEmpty() || env_.sessionType == "wayland";
        if (!waylandSession && env_.display.isEmpty())
            return {{}, noDisplay()};
        if (waylandSession)
            platforms << QStringLiteral("wayland");
        if (!env_.display.isEmpty())
            platforms << QStringLiteral("xcb");
    }
    askAhead(platforms, choosing);
    if (choosing && platforms.size() == 2 && prefersX11(env_.currentDesktop) && answers(platforms[1])
        && !x11Soft())
        platforms.swapItemsAt(0, 1);

    // A display that does not greet us is passed over for one that does.
    // An X server that refused us is kept where nothing else answers: Qt's
    // own look for the cookie may still find one.
    QStringList usable;
    for (const QString &platform : std::as_const(platforms))
        if (answers(platform))
            usable << platform;
    if (usable.isEmpty())
        for (const QString &platform : std::as_const(platforms))
            if (Desktop::isX11(platform) && !env_.display.isEmpty() && x().answer == Answer::Refused)
                usable << platform;
    if (usable.isEmpty())
        return {{}, cause(platforms.first())};
    return {usable, {}, scaleFactor(usable.first())};
}

QString Chooser::prepare()
{
    const Plan chosen = plan();
    if (!chosen.failure.isEmpty())
        giveUp(chosen.failure);
    qputenv("QT_QPA_PLATFORM", chosen.platforms.join(u';').toLocal8Bit());
    if (chosen.scaleFactor > 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(chosen.scaleFactor));
    return chosen.platforms.first();
}

} // namespace Startup
