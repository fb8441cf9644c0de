#pragma once

// Choosing the window system and, when none can be used, telling the user
// why in one plain line. Qt Core only, so that it runs before any window
// system is opened and a test can drive it with made-up answers.

#include "Environment.h"
#include "Probes.h"

#include <QStringList>

#include <optional>

namespace Startup {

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
    // The plan, told to Qt through the environment it reads; the platform
    // Qt tries first. Gives up with the one line where none can be used.
    QString prepare();
    // Why Qt could not start on the platform; qtSaid is Qt's last word, used
    // for platforms nothing here can look at.
    QString cause(const QString &platform, const QString &qtSaid = {});
    // The display went away while Qt was starting: asks once more, while
    // the looks' budget lasts.
    QString causeAfterExit(const QString &platform);
    // Asks the displays again rather than trusting earlier answers.
    void forget();
    // Hangs up the connections the looks hold, once Qt has its own.
    void letGo();

private:
    const Probe &x();
    const Probe &wayland();
    void askAhead(const QStringList &platforms, bool choosing);
    bool answers(const QString &platform);
    bool x11Soft() const;
    int scaleFactor(const QString &platform) const;
    QString displayCause(const QString &platform, const Probe &probe) const;
    QString tooFewFiles(int limit) const;
    QString noDisplay() const;

    Environment env_;
    Probes probes_;
    std::optional<Probe> x_, wayland_;
    std::optional<double> xScale_, waylandScale_;
    std::optional<int> windowScale_;
};

// The one line on stderr, and exit code 1.
[[noreturn]] void giveUp(const QString &cause);

} // namespace Startup
