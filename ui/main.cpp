#include "Form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// When no window system can be used, the user gets one plain line that names
// the cause, and exit code 1, instead of Qt's abort and the raw lines of the
// libraries underneath. The cause is found by looking (does the display's
// socket answer, is the plugin there), not by reading the libraries' words,
// which change from one release to the next.

namespace {

// Whether something listens on the Unix socket at path; "@name" is an
// abstract socket, as X servers also offer.
bool socketAnswers(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), name.size());
    socklen_t length = offsetof(sockaddr_un, sun_path) + name.size();
    if (name.startsWith('@'))
        address.sun_path[0] = '\0';
    else
        ++length;
    // Without blocking: a listener whose queue is full is there all the same.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool answered = ::connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0
                          || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answered;
}

// As libwayland finds it: WAYLAND_DISPLAY, by default wayland-0, under
// XDG_RUNTIME_DIR unless it is a path.
QString waylandDisplay()
{
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    return display.isEmpty() ? QStringLiteral("wayland-0") : display;
}

bool waylandAnswers()
{
    const QString display = waylandDisplay();
    if (display.startsWith(u'/'))
        return socketAnswers(display);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && socketAnswers(runtime + u'/' + display);
}

// A local X display (":0", ":0.0", "unix:0") answers on its socket; a
// remote one cannot be checked this way and counts as answering.
bool xAnswers()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon < 0)
        return false;
    const QString host = display.left(colon);
    if (!host.isEmpty() && host != u"unix")
        return true;
    const QString number = display.mid(colon + 1).section(u'.', 0, 0);
    const QString path = QStringLiteral("/tmp/.X11-unix/X") + number;
    return socketAnswers(path) || socketAnswers(u'@' + path);
}

// GNOME and KDE Plasma give an ordinary Wayland client less than the same
// program on their Xwayland: GNOME draws it no title bar (Qt's stand-in cuts
// the title short) and places a dialog where it likes, KWin lists About and
// the splash in the taskbar and offers minimise and maximise buttons that
// the windows must not have. Their X11 window managers honour the hints.
bool desktopPrefersX11()
{
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    return desktops.contains(u"GNOME", Qt::CaseInsensitive)
           || desktops.contains(u"KDE", Qt::CaseInsensitive);
}

// The platforms Qt will try, in order: QT_QPA_PLATFORM's list, else Qt's
// own choice (Wayland where a Wayland session says so, X where there is
// one), with X first on the desktops above when their Xwayland answers.
QStringList platformsToTry()
{
    const QString requested = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!requested.isEmpty())
        return requested.split(u';', Qt::SkipEmptyParts);
    QStringList platforms;
    if (!qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty() || qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland")
        platforms << QStringLiteral("wayland");
    if (!qEnvironmentVariable("DISPLAY").isEmpty() || platforms.isEmpty())
        platforms << QStringLiteral("xcb");
    if (platforms.size() == 2 && desktopPrefersX11() && xAnswers())
        platforms.swapItemsAt(0, 1);
    return platforms;
}

bool isWayland(const QString &platform)
{
    return platform.section(u':', 0, 0).startsWith(u"wayland");
}

// Whether Qt's plugin folders hold a platform plugin of that name, as Qt's
// own plugins are named (libqxcb.so, libqwayland-generic.so).
bool pluginThere(const QString &platform)
{
    const QString name = platform.section(u':', 0, 0).section(u'-', 0, 0);
    for (const QString &folder : QCoreApplication::libraryPaths())
        if (!QDir(folder + QStringLiteral("/platforms"))
                 .entryList({QStringLiteral("libq%1.so").arg(name),
                             QStringLiteral("libq%1-*.so").arg(name)},
                            QDir::Files)
                 .isEmpty())
            return true;
    return false;
}

[[noreturn]] void giveUp(const QString &cause)
{
    std::fprintf(stderr, "vexlor: %s\n", qPrintable(cause));
    std::fflush(stderr);
    std::_Exit(1);
}

// Why the first platform that was tried could not be used. Qt's own last
// word is the fallback for platforms nothing here can look at.
QString causeFor(const QString &platform, const QString &qtSaid)
{
    if (isWayland(platform)) {
        if (!waylandAnswers())
            return QStringLiteral("cannot connect to the Wayland display %1; is the desktop "
                                  "running?")
                .arg(waylandDisplay());
        if (!pluginThere(QStringLiteral("wayland")))
            return QStringLiteral("the Wayland display %1 is there, but Qt's Wayland support is "
                                  "not installed: apt-get install qt6-wayland")
                .arg(waylandDisplay());
    }
    if (platform == u"xcb") {
        if (qEnvironmentVariable("DISPLAY").isEmpty())
            return QStringLiteral("no X display is set (DISPLAY)");
        if (!xAnswers())
            return QStringLiteral("cannot open the X display %1; is the desktop running? (For a "
                                  "virtual one: `Xvfb :99 &` and `export DISPLAY=:99`)")
                .arg(qEnvironmentVariable("DISPLAY"));
        return QStringLiteral("the X display %1 refused the connection; is XAUTHORITY set to "
                              "this desktop's cookie?")
            .arg(qEnvironmentVariable("DISPLAY"));
    }
    if (!pluginThere(platform))
        return QStringLiteral("there is no window system \"%1\" (QT_QPA_PLATFORM) in this Qt")
            .arg(platform);
    return QStringLiteral("cannot start on the window system \"%1\": %2")
        .arg(platform, qtSaid.section(u'\n', 0, 0).trimmed());
}

// Holds what the libraries write to stderr while the window system starts:
// on success it is written out unchanged, on failure the one line replaces it.
class HeldStderr
{
public:
    HeldStderr()
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        held_ = ::memfd_create("vexlor-start", MFD_CLOEXEC);
        if (saved_ >= 0 && held_ >= 0)
            ::dup2(held_, STDERR_FILENO);
    }
    HeldStderr(const HeldStderr &) = delete;
    HeldStderr &operator=(const HeldStderr &) = delete;
    ~HeldStderr() { release(true); }

    void release(bool replay)
    {
        if (saved_ < 0 || held_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        if (replay) {
            char buffer[4096];
            ::lseek(held_, 0, SEEK_SET);
            for (ssize_t n; (n = ::read(held_, buffer, sizeof buffer)) > 0;)
                if (::write(STDERR_FILENO, buffer, size_t(n)) != n)
                    break;
        }
        ::close(saved_);
        ::close(held_);
        saved_ = held_ = -1;
    }

private:
    int saved_ = -1;
    int held_ = -1;
};

HeldStderr *heldStderr = nullptr;
QtMessageHandler qtHandler = nullptr;
QString startingOn;

void watchStart(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        if (heldStderr)
            heldStderr->release(false);
        giveUp(causeFor(startingOn, message));
    }
    if (qtHandler)
        qtHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    // An empty QT_QPA_PLATFORM means Qt's own choice, as for Qt itself.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("vexlor: no graphical display found; run it from a desktop session, or start "
                   "a virtual one with `Xvfb :99 &` and `export DISPLAY=:99`.\n",
                   stderr);
        return 1;
    }

    // A Wayland display that does not answer is passed over for the next
    // platform on the list, as Qt would after libwayland's complaints.
    QStringList platforms = platformsToTry();
    const bool waylandThere = waylandAnswers();
    if (!waylandThere) {
        QStringList rest = platforms;
        rest.removeIf(isWayland);
        if (!rest.isEmpty())
            platforms = rest;
    }
    if (const QString list = platforms.join(u';'); list != qEnvironmentVariable("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", list.toLocal8Bit());
    // Only the first platform's failure is explained: Qt tries the others
    // only when that one could not even be loaded.
    startingOn = platforms.value(0);
    if (isWayland(startingOn) && !waylandThere)
        giveUp(causeFor(startingOn, {}));

    HeldStderr held;
    heldStderr = &held;
    qtHandler = qInstallMessageHandler(watchStart);
    QApplication app(argc, argv);
    startingOn = QGuiApplication::platformName();
    if (QGuiApplication::screens().isEmpty()) {
        held.release(false);
        giveUp(QStringLiteral("the window system \"%1\" has no screen to show windows on")
                   .arg(startingOn));
    }
    QApplication::setApplicationName(QStringLiteral("Vexlor"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vexlor.Vexlor"));
    // Some platforms fail only when the first window is made.
    Toolkit::Show<Form1>(nullptr);
    qInstallMessageHandler(qtHandler);
    heldStderr = nullptr;
    held.release(true);

    const int status = QApplication::exec();
    // Unloaded windows are deleted on the next event-loop turn, which the
    // loop that just ended will not take.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
