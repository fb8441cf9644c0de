#include "Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QSize>
#include <QVariant>
#include <QtEndian>

#include <X11/X.h>
#include <X11/Xauth.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The cause is found by looking (does the display's socket greet us, is the
// plugin there), not by reading the libraries' words, which change from one
// release to the next. Every look has a deadline: a stopped Xwayland or a
// frozen compositor takes a connection and never answers it, and the
// libraries would wait for it for ever.

namespace Startup {

namespace {

using Clock = std::chrono::steady_clock;

const QString virtualDisplay =
    QStringLiteral("For a virtual one: `Xvfb :99 &` and `export DISPLAY=:99`.");

class Socket
{
public:
    explicit Socket(int domain)
        : fd_(::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
    }
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

Answer fromErrno(int error)
{
    return error == EMFILE || error == ENFILE ? Answer::OutOfFiles : Answer::NotThere;
}

int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<long long>(0, left.count()));
}

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Connects without waiting past the deadline: a listener whose queue is
// full refuses with EAGAIN until it takes one, or never.
Answer connectTo(const Socket &socket, const sockaddr *address, socklen_t length,
                 Clock::time_point deadline)
{
    if (socket.fd() < 0)
        return fromErrno(errno);
    for (;;) {
        if (::connect(socket.fd(), address, length) == 0)
            return Answer::Answers;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN) {
            if (Clock::now() >= deadline)
                return Answer::NoAnswer;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (errno != EINPROGRESS)
            return fromErrno(errno);
        if (!waitFor(socket.fd(), POLLOUT, deadline))
            return Answer::NoAnswer;
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size);
        return error ? fromErrno(error) : Answer::Answers;
    }
}

// Says hello and reads up to `want` bytes of the reply, or what came
// before the server hung up or the deadline passed.
Answer greet(const Socket &socket, const QByteArray &hello, QByteArray &reply, qsizetype want,
             Clock::time_point deadline)
{
    for (qsizetype sent = 0; sent < hello.size();) {
        const ssize_t n = ::send(socket.fd(), hello.constData() + sent, size_t(hello.size() - sent),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(socket.fd(), POLLOUT, deadline))
                return Answer::NoAnswer;
        } else {
            return Answer::Closed;
        }
    }
    char buffer[1024];
    while (reply.size() < want) {
        const ssize_t n = ::recv(socket.fd(), buffer, std::min<size_t>(sizeof buffer, size_t(want - reply.size())), 0);
        if (n > 0) {
            reply.append(buffer, n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(socket.fd(), POLLIN, deadline))
                return reply.isEmpty() ? Answer::NoAnswer : Answer::Answers;
        } else {
            return reply.isEmpty() ? Answer::Closed : Answer::Answers;
        }
    }
    return Answer::Answers;
}

sockaddr_un unixAddress(const QByteArray &path, bool abstract, socklen_t &length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype room = qsizetype(sizeof address.sun_path) - 1;
    const qsizetype size = std::min(path.size(), room);
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.constData(), size_t(size));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + size + 1);
    return address;
}

// --- Wayland -------------------------------------------------------------

// Wayland speaks in this machine's byte order.
quint32 get32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

// A request on the wire: object, size and opcode, then 32-bit arguments
// in this machine's order, as libwayland sends them.
QByteArray wlRequest(quint32 object, quint16 opcode, const QByteArray &arguments)
{
    const quint32 header[] = {object, quint32(8 + arguments.size()) << 16 | opcode};
    return QByteArray(reinterpret_cast<const char *>(header), sizeof header) + arguments;
}

QByteArray wlUint(quint32 value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), 4);
}

QByteArray wlString(const QByteArray &text)
{
    QByteArray bytes = wlUint(quint32(text.size() + 1)) + text;
    bytes.append(4 - text.size() % 4, '\0'); // its terminating NUL and padding
    return bytes;
}

// wl_display.sync (object 1, request 0, 12 bytes, new callback 2): any
// compositor answers it at once with the callback's done event.
Probe askWayland(const QByteArray &path, Clock::time_point deadline)
{
    if (path.isEmpty())
        return {Answer::NotThere, {}};
    socklen_t length = 0;
    const sockaddr_un address = unixAddress(path, false, length);
    const Socket socket(AF_UNIX);
    if (const Answer a = connectTo(socket, reinterpret_cast<const sockaddr *>(&address), length, deadline);
        a != Answer::Answers)
        return {a, {}};
    QByteArray reply;
    return {greet(socket, wlRequest(1, 0, wlUint(2)), reply, 8, deadline), {}};
}

// The largest scale of the compositor's outputs: what a native window is
// drawn at on the densest screen. Each output's mode against its size in
// the desktop's logical pixels (xdg_output), which holds a fraction such as
// 1.5; without that, wl_output's scale, a whole number rounded up. The
// registry names the outputs; they are bound at version 2, the first with
// the scale event (or lower, as offered), and a second sync waits for what
// they send. 1 where anything is amiss.
double askWaylandScale(const QByteArray &path, Clock::time_point deadline)
{
    if (path.isEmpty())
        return 1;
    socklen_t length = 0;
    const sockaddr_un address = unixAddress(path, false, length);
    const Socket socket(AF_UNIX);
    if (connectTo(socket, reinterpret_cast<const sockaddr *>(&address), length, deadline) != Answer::Answers)
        return 1;
    struct Output {
        quint32 name = 0, version = 1, id = 0, logicalId = 0;
        int scale = 1;
        QSize mode, logical;
    };
    const quint32 registry = 2;
    quint32 callback = 3, next = 4, xdgOutputs = 0;
    QByteArray outgoing = wlRequest(1, 1, wlUint(registry)) + wlRequest(1, 0, wlUint(callback));
    QList<Output> outputs;
    bool bound = false;
    QByteArray in;
    for (;;) {
        // One whole event: its header says how long it is.
        if (greet(socket, outgoing, in, 8, deadline) != Answer::Answers || in.size() < 8)
            return 1;
        outgoing.clear();
        const quint32 object = get32(in, 0);
        const quint32 sizeAndOpcode = get32(in, 4);
        const qsizetype size = qsizetype(sizeAndOpcode >> 16);
        const quint16 opcode = quint16(sizeAndOpcode & 0xffff);
        if (size < 8 || greet(socket, {}, in, size, deadline) != Answer::Answers || in.size() < size)
            return 1;
        const QByteArray event = in.left(size);
        in.remove(0, size);
        const auto output = std::find_if(outputs.begin(), outputs.end(), [object](const Output &o) {
            return o.id == object || o.logicalId == object;
        });
        if (object == 1 && opcode == 0) // wl_display.error
            return 1;
        if (object == registry && opcode == 0 && size >= 16) { // global: name, interface, version
            const qsizetype nameLength = qsizetype(get32(event, 12));
            if (nameLength < 1 || 16 + nameLength > size)
                return 1;
            const QByteArray interface = event.mid(16, nameLength - 1);
            const qsizetype afterName = 16 + ((nameLength + 3) & ~3);
            if (afterName + 4 > size)
                return 1;
            if (interface == "wl_output") {
                Output added;
                added.name = get32(event, 8);
                added.version = std::min<quint32>(get32(event, afterName), 2);
                outputs.append(added);
            } else if (interface == "zxdg_output_manager_v1") {
                xdgOutputs = get32(event, 8);
            }
        } else if (object == callback && opcode == 0) { // done
            if (bound || outputs.isEmpty())
                break;
            bound = true;
            QByteArray requests;
            for (Output &o : outputs) {
                o.id = next++;
                requests += wlRequest(registry, 0, wlUint(o.name) + wlString("wl_output") + wlUint(o.version) + wlUint(o.id));
            }
            if (xdgOutputs) {
                const quint32 manager = next++;
                requests += wlRequest(registry, 0, wlUint(xdgOutputs) + wlString("zxdg_output_manager_v1")
                                                       + wlUint(1) + wlUint(manager));
                for (Output &o : outputs) {
                    o.logicalId = next++;
                    requests += wlRequest(manager, 1, wlUint(o.logicalId) + wlUint(o.id)); // get_xdg_output
                }
            }
            callback = next++;
            outgoing = requests + wlRequest(1, 0, wlUint(callback));
        } else if (output != outputs.end() && object == output->id && opcode == 1 && size >= 24) {
            if (get32(event, 8) & 1) // wl_output.mode, the current one
                output->mode = QSize(int(get32(event, 12)), int(get32(event, 16)));
        } else if (output != outputs.end() && object == output->id && opcode == 3 && size >= 12) {
            output->scale = int(get32(event, 8)); // wl_output.scale
        } else if (output != outputs.end() && object == output->logicalId && opcode == 1 && size >= 16) {
            output->logical = QSize(int(get32(event, 8)), int(get32(event, 12))); // xdg_output.logical_size
        }
    }
    double largest = 1;
    for (const Output &o : std::as_const(outputs)) {
        // A turned screen turns both sizes; the longer sides still match.
        const int logical = std::max(o.logical.width(), o.logical.height());
        const int pixels = std::max(o.mode.width(), o.mode.height());
        largest = std::max(largest, logical > 0 && pixels > 0 ? double(pixels) / logical : double(o.scale));
    }
    return largest;
}

// --- X11 -----------------------------------------------------------------

QByteArray pad4(QByteArray bytes)
{
    bytes.append((4 - bytes.size() % 4) % 4, '\0');
    return bytes;
}

void put16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xff)).append(char(value >> 8)); // 'l': least significant first
}

// The connection set-up an X client sends, with the cookie libxcb would
// send for the same display (from XAUTHORITY or ~/.Xauthority).
QByteArray xHello(unsigned short family, const QByteArray &address, const QByteArray &number)
{
    QByteArray name, data;
    char *names[] = {const_cast<char *>("MIT-MAGIC-COOKIE-1")};
    int lengths[] = {18};
    if (Xauth *auth = XauGetBestAuthByAddr(family, static_cast<unsigned short>(address.size()), address.constData(),
                                           static_cast<unsigned short>(number.size()), number.constData(), 1,
                                           names, lengths)) {
        name = QByteArray(auth->name, auth->name_length);
        data = QByteArray(auth->data, auth->data_length);
        XauDisposeAuth(auth);
    }
    QByteArray hello("l\0", 2);
    put16(hello, 11);
    put16(hello, 0);
    put16(hello, quint16(name.size()));
    put16(hello, quint16(data.size()));
    hello.append(2, '\0');
    return hello + pad4(name) + pad4(data);
}

// The first byte of the server's reply: 1 success, 0 failed, 2 wants more
// authentication; a refusal carries the server's reason.
Probe xReply(Answer answer, const QByteArray &reply)
{
    if (answer != Answer::Answers || reply.size() < 8)
        return {answer == Answer::Answers ? Answer::Closed : answer, {}};
    if (reply.at(0) == 1)
        return {Answer::Answers, {}};
    const qsizetype length = reply.at(0) == 0 ? quint8(reply.at(1)) : reply.size() - 8;
    return {Answer::Refused, QString::fromLatin1(reply.mid(8, length)).trimmed()};
}

QByteArray hostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return QByteArray(name);
}

// A connection to the display's X server, and the set-up it must be sent,
// or why there is none.
struct XLink {
    Answer answer = Answer::NotThere;
    std::unique_ptr<Socket> socket;
    QByteArray hello;
};

XLink linkX(const QByteArray &display, Clock::time_point deadline)
{
    // [host]:number[.screen]; no host or "unix" is this machine's socket.
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return {};
    const QByteArray host = display.left(colon);
    const QByteArray number = display.mid(colon + 1).split('.').value(0);
    bool numeric = false;
    const int n = number.toInt(&numeric);
    if (!numeric || n < 0)
        return {};
    const unsigned short local = FamilyLocal;

    if (host.isEmpty() || host == "unix") {
        const QByteArray path = "/tmp/.X11-unix/X" + number;
        XLink link;
        for (const bool abstract : {true, false}) {
            socklen_t length = 0;
            const sockaddr_un address = unixAddress(path, abstract, length);
            link.socket = std::make_unique<Socket>(AF_UNIX);
            link.answer = connectTo(*link.socket, reinterpret_cast<const sockaddr *>(&address), length, deadline);
            if (link.answer == Answer::Answers) {
                link.hello = xHello(local, hostName(), number);
                return link;
            }
            if (link.answer != Answer::NotThere)
                break;
        }
        return {link.answer, {}, {}};
    }

    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(6000 + n).constData(), &hints, &found) != 0)
        return {};
    XLink link;
    for (addrinfo *a = found; a; a = a->ai_next) {
        link.socket = std::make_unique<Socket>(a->ai_family);
        link.answer = connectTo(*link.socket, a->ai_addr, a->ai_addrlen, deadline);
        if (link.answer != Answer::Answers) {
            if (link.answer == Answer::NotThere)
                continue;
            break;
        }
        // As libxcb does: this machine's own address counts as local.
        unsigned short family = local;
        QByteArray address = hostName();
        if (a->ai_family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
            if (ntohl(in->sin_addr.s_addr) >> 24 != 127) {
                family = FamilyInternet;
                address = QByteArray(reinterpret_cast<const char *>(&in->sin_addr), 4);
            }
        } else if (a->ai_family == AF_INET6) {
            const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(a->ai_addr);
            if (!IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) {
                family = FamilyInternet6;
                address = QByteArray(reinterpret_cast<const char *>(&in6->sin6_addr), 16);
            }
        }
        link.hello = xHello(family, address, number);
        break;
    }
    ::freeaddrinfo(found);
    if (link.answer != Answer::Answers)
        link.socket.reset();
    return link;
}

Probe askX(const QByteArray &display, Clock::time_point deadline)
{
    const XLink link = linkX(display, deadline);
    if (link.answer != Answer::Answers)
        return {link.answer, {}};
    QByteArray reply;
    return xReply(greet(*link.socket, link.hello, reply, 1024, deadline), reply);
}

void put32(QByteArray &bytes, quint32 value)
{
    put16(bytes, quint16(value & 0xffff));
    put16(bytes, quint16(value >> 16));
}

// A request: opcode, its one data byte, its length in 4-byte units, then
// 32-bit words and the padded tail.
QByteArray xRequest(quint8 opcode, quint8 data, std::initializer_list<quint32> words, const QByteArray &tail = {})
{
    QByteArray request;
    request.append(char(opcode)).append(char(data));
    put16(request, quint16(1 + words.size() + (tail.size() + 3) / 4));
    for (const quint32 word : words)
        put32(request, word);
    return request + pad4(tail);
}

quint32 xWord(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// A connection past its set-up, asking one thing at a time.
struct XSession {
    XLink link;
    quint32 root = 0; // the first screen's
    Clock::time_point deadline;

    // The whole reply to one request; empty for an error, a hang-up or the
    // deadline.
    QByteArray ask(const QByteArray &request) const
    {
        QByteArray reply;
        if (greet(*link.socket, request, reply, 32, deadline) != Answer::Answers || reply.size() < 32
            || reply.at(0) != 1)
            return {};
        const qsizetype size = 32 + 4 * qsizetype(xWord(reply, 4));
        if (greet(*link.socket, {}, reply, size, deadline) != Answer::Answers || reply.size() < size)
            return {};
        return reply;
    }

    // GetProperty(delete no, any type, up to 64 KiB): its 8-bit value.
    QByteArray property(quint32 window, quint32 name) const
    {
        const QByteArray reply = ask(xRequest(20, 0, {window, name, 0, 0, 16384}));
        if (reply.isEmpty() || reply.at(1) != 8)
            return {};
        return reply.mid(32, qsizetype(xWord(reply, 16)));
    }

    // InternAtom(only if it exists): 0 where no client has named it.
    quint32 atom(const QByteArray &name) const
    {
        const QByteArray reply = ask(xRequest(16, 1, {quint32(name.size())}, name));
        return reply.isEmpty() ? 0 : xWord(reply, 8);
    }
};

std::optional<XSession> openX(const QByteArray &display, Clock::time_point deadline)
{
    XSession x{linkX(display, deadline), 0, deadline};
    if (x.link.answer != Answer::Answers)
        return {};
    // The whole set-up reply: 8 bytes, then its length in 4-byte units.
    QByteArray setup;
    if (greet(*x.link.socket, x.link.hello, setup, 8, deadline) != Answer::Answers || setup.size() < 8
        || setup.at(0) != 1)
        return {};
    const qsizetype setupSize = 8 + 4 * qsizetype(qFromLittleEndian<quint16>(setup.constData() + 6));
    if (greet(*x.link.socket, {}, setup, setupSize, deadline) != Answer::Answers || setup.size() < setupSize)
        return {};
    // The first screen follows the vendor's name and the pixmap formats.
    const qsizetype screen = 40 + ((qFromLittleEndian<quint16>(setup.constData() + 24) + 3) & ~3)
                             + 8 * quint8(setup.at(29));
    if (setupSize < screen + 4)
        return {};
    x.root = xWord(setup, screen);
    return x;
}

// What X clients are drawn at: Xft.dpi in the root window's resources
// (what Qt and GTK size themselves by) over 96; 1 without it.
double askXScale(const QByteArray &display, Clock::time_point deadline)
{
    const std::optional<XSession> x = openX(display, deadline);
    if (!x)
        return 1;
    for (const QByteArray &line : x->property(x->root, 23 /* RESOURCE_MANAGER */).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == "Xft.dpi") {
            const double dpi = line.mid(colon + 1).trimmed().toDouble();
            return dpi > 0 ? dpi / 96 : 1;
        }
    }
    return 1;
}

// The window scale the desktop gives GTK programs (Gdk/WindowScalingFactor
// in its XSETTINGS); 1 without one.
int askWindowScale(const QByteArray &display, Clock::time_point deadline)
{
    const std::optional<XSession> x = openX(display, deadline);
    if (!x)
        return 1;
    const QByteArray screen = display.mid(display.lastIndexOf(':') + 1).split('.').value(1, "0");
    const quint32 selection = x->atom("_XSETTINGS_S" + screen);
    if (!selection)
        return 1;
    const QByteArray reply = x->ask(xRequest(23, 0, {selection})); // GetSelectionOwner
    const quint32 owner = reply.isEmpty() ? 0 : xWord(reply, 8);
    const quint32 name = x->atom("_XSETTINGS_SETTINGS");
    if (!owner || !name)
        return 1;
    const QVariant scale = xsetting(x->property(owner, name), "Gdk/WindowScalingFactor");
    return scale.typeId() == QMetaType::Int && scale.toInt() > 1 ? scale.toInt() : 1;
}

// Whether Qt's plugin folders hold a platform plugin of that name, as Qt's
// own plugins are named (libqxcb.so, libqwayland-generic.so).
bool pluginThere(const QString &platform)
{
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
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    return int(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<int>::max()));
}

// GNOME and KDE Plasma give an ordinary Wayland client less than the same
// program on their Xwayland: GNOME draws it no title bar (Qt's stand-in cuts
// the title short) and places a dialog where it likes, KWin lists About and
// the splash in the taskbar and offers minimise and maximise buttons that
// the windows must not have. Their X11 window managers honour the hints.
bool isDesktop(const QByteArray &currentDesktop, const char *name)
{
    for (const QByteArray &desktop : currentDesktop.split(':'))
        if (desktop.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool prefersX11(const QByteArray &currentDesktop)
{
    return isDesktop(currentDesktop, "GNOME") || isDesktop(currentDesktop, "KDE");
}

} // namespace

Environment Environment::fromProcess()
{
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
    return runtimeDir.isEmpty() ? QByteArray() : runtimeDir + '/' + name;
}

QString Environment::waylandName() const
{
    return waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : QString::fromLocal8Bit(waylandDisplay);
}

Probes Probes::real(std::chrono::milliseconds deadline)
{
    return {
        [deadline](const QByteArray &display) { return askX(display, Clock::now() + deadline); },
        [deadline](const QByteArray &path) { return askWayland(path, Clock::now() + deadline); },
        pluginThere,
        openFileLimit,
        [deadline](const QByteArray &display) { return askXScale(display, Clock::now() + deadline); },
        [deadline](const QByteArray &path) { return askWaylandScale(path, Clock::now() + deadline); },
        [deadline](const QByteArray &display) { return askWindowScale(display, Clock::now() + deadline); },
        // Qt 6.5 is the first to draw at Wayland's fractional scales.
        QT_VERSION >= QT_VERSION_CHECK(6, 5, 0),
    };
}

bool isWayland(const QString &platform)
{
    return platform.section(u':', 0, 0).startsWith(u"wayland");
}

bool isX11(const QString &platform)
{
    return platform.section(u':', 0, 0) == u"xcb";
}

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

bool Chooser::answers(const QString &platform)
{
    if (isWayland(platform))
        return wayland().answer == Answer::Answers;
    if (isX11(platform))
        return !env_.display.isEmpty() && x().answer == Answer::Answers;
    return true; // nothing here can look at the others
}

// Where X windows come out soft and native ones sharp.
// KWin enlarges an X window drawn at a smaller scale than its output's
// (Plasma 5's default for legacy applications, "scaled by the system").
// Given "apply scaling themselves" and Plasma's Xft.dpi, the scales match,
// give or take the whole dots Xft.dpi is kept in.
// GNOME at a fractional scale enlarges X windows drawn at 1, or shrinks
// them from 2, while a Qt that draws at fractions is shown pixel for pixel.
bool Chooser::x11Soft()
{
    if (!probes_.waylandScale)
        return false;
    if (isDesktop(env_.currentDesktop, "KDE") && probes_.xScale)
        return probes_.waylandScale(env_.waylandSocket()) - probes_.xScale(env_.display) > 0.05;
    if (isDesktop(env_.currentDesktop, "GNOME") && probes_.drawsFractions) {
        const double scale = probes_.waylandScale(env_.waylandSocket());
        return std::abs(scale - std::round(scale)) > 0.01;
    }
    return false;
}

// Xfce's window scaling reaches GTK programs alone: its Xft.dpi leaves the
// scale out, where GNOME's puts it in. GTK draws its text at Xft.dpi times
// the window scale, and Qt, told the factor, does the same.
int Chooser::scaleFactor(const QString &platform)
{
    if (!isX11(platform) || env_.qtScaleSet || !isDesktop(env_.currentDesktop, "XFCE") || !probes_.windowScale)
        return 1;
    return std::max(1, probes_.windowScale(env_.display));
}

Plan Chooser::plan()
{
    if (const int limit = probes_.fileLimit(); limit < filesNeeded)
        return {{},
                QStringLiteral("only %1 files may be open at once (ulimit -n), and a window needs "
                               "at least %2; raise the limit with `ulimit -n 1024`")
                    .arg(limit)
                    .arg(filesNeeded)};

    // Empty, or nothing but separators: Qt's own choice, as for Qt itself.
    QStringList platforms;
    if (env_.qpaPlatform)
        platforms = QString::fromLocal8Bit(*env_.qpaPlatform).split(u';', Qt::SkipEmptyParts);
    if (platforms.isEmpty()) {
        const bool waylandSession = !env_.waylandDisplay.isEmpty() || env_.sessionType == "wayland";
        if (!waylandSession && env_.display.isEmpty())
            return {{}, QStringLiteral("no graphical display found; run it from a desktop session. ") + virtualDisplay};
        if (waylandSession)
            platforms << QStringLiteral("wayland");
        if (!env_.display.isEmpty())
            platforms << QStringLiteral("xcb");
        if (platforms.size() == 2 && prefersX11(env_.currentDesktop) && answers(platforms[1])
            && !x11Soft())
            platforms.swapItemsAt(0, 1);
    }

    // A display that does not greet us is passed over for one that does.
    // An X server that refused us is kept where nothing else answers: Qt's
    // own look for the cookie may still find one.
    QStringList usable;
    for (const QString &platform : std::as_const(platforms))
        if (answers(platform))
            usable << platform;
    if (usable.isEmpty())
        for (const QString &platform : std::as_const(platforms))
            if (isX11(platform) && !env_.display.isEmpty() && x().answer == Answer::Refused)
                usable << platform;
    if (usable.isEmpty())
        return {{}, cause(platforms.first())};
    return {usable, {}, scaleFactor(usable.first())};
}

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
    return {};
}

QString Chooser::cause(const QString &platform, const QString &qtSaid)
{
    if (isWayland(platform)) {
        if (wayland().answer != Answer::Answers)
            return displayCause(platform, wayland());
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
    const QString said = qtSaid.section(u'\n', 0, 0).trimmed();
    return QStringLiteral("cannot start on the window system \"%1\": %2")
        .arg(platform, said.isEmpty() ? QStringLiteral("it gave no reason") : said);
}

QString Chooser::causeAfterExit(const QString &platform)
{
    forget();
    if ((isWayland(platform) || isX11(platform)) && !answers(platform))
        return cause(platform) + QStringLiteral(" (it went away while Vexlor was starting)");
    return QStringLiteral("the window system \"%1\" ended the program while it was starting; "
                          "the lines above are its own words")
        .arg(platform);
}

QVariant xsetting(const QByteArray &settings, const QByteArray &wanted)
{
    if (settings.size() < 12)
        return {};
    const bool big = settings.at(0) != 0;
    const auto word = [&settings, big](qsizetype at) {
        return big ? qFromBigEndian<quint32>(settings.constData() + at)
                   : qFromLittleEndian<quint32>(settings.constData() + at);
    };
    const quint32 count = word(8);
    qsizetype at = 12;
    for (quint32 i = 0; i < count && at + 4 <= settings.size(); ++i) {
        const quint8 type = quint8(settings.at(at));
        const qsizetype nameSize = big ? qFromBigEndian<quint16>(settings.constData() + at + 2)
                                       : qFromLittleEndian<quint16>(settings.constData() + at + 2);
        const QByteArray name = settings.mid(at + 4, nameSize);
        at += 4 + ((nameSize + 3) & ~3) + 4; // the name, then its serial
        if (at + 4 > settings.size())
            return {};
        if (type == 0) { // an integer
            if (name == wanted)
                return qint32(word(at));
            at += 4;
        } else if (type == 1) { // a string: its length, then its bytes
            const qsizetype size = qsizetype(word(at));
            if (size < 0 || at + 4 + size > settings.size())
                return {};
            if (name == wanted)
                return settings.mid(at + 4, size);
            at += 4 + ((size + 3) & ~3);
        } else if (type == 2) { // a colour
            at += 8;
        } else {
            return {};
        }
    }
    return {};
}

void giveUp(const QString &cause)
{
    std::fprintf(stderr, "vexlor: %s\n", qPrintable(cause));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace Startup
