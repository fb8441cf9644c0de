#include "XLook.h"

#include "Socket.h"
#include "XSettings.h"

#include <QtEndian>

#include <X11/X.h>
#include <X11/Xauth.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <optional>

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace Startup {

namespace {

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
        return {answer == Answer::Answers ? Answer::Closed : answer, {}, {}};
    if (reply.at(0) == 1)
        return {Answer::Answers, {}, {}};
    const qsizetype length = reply.at(0) == 0 ? quint8(reply.at(1)) : reply.size() - 8;
    return {Answer::Refused, QString::fromLatin1(reply.mid(8, length)).trimmed(), {}};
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
    std::shared_ptr<Socket> socket;
    QByteArray hello;
};

XLink linkX(const QByteArray &display, Deadline deadline)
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
            link.socket = std::make_shared<Socket>(AF_UNIX);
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
        link.socket = std::make_shared<Socket>(a->ai_family);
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
    Deadline deadline;

    // The whole reply to one request; empty for an error, a hang-up or the
    // deadline.
    QByteArray ask(const QByteArray &request) const
    {
        QByteArray reply;
        if (exchange(*link.socket, request, reply, 32, deadline) != Answer::Answers || reply.size() < 32
            || reply.at(0) != 1)
            return {};
        const qsizetype size = 32 + 4 * qsizetype(xWord(reply, 4));
        if (exchange(*link.socket, {}, reply, size, deadline) != Answer::Answers || reply.size() < size)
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

std::optional<XSession> openX(const QByteArray &display, Deadline deadline)
{
    XSession x{linkX(display, deadline), 0, deadline};
    if (x.link.answer != Answer::Answers)
        return {};
    // The whole set-up reply: 8 bytes, then its length in 4-byte units.
    QByteArray setup;
    if (exchange(*x.link.socket, x.link.hello, setup, 8, deadline) != Answer::Answers || setup.size() < 8
        || setup.at(0) != 1)
        return {};
    const qsizetype setupSize = 8 + 4 * qsizetype(qFromLittleEndian<quint16>(setup.constData() + 6));
    if (exchange(*x.link.socket, {}, setup, setupSize, deadline) != Answer::Answers || setup.size() < setupSize)
        return {};
    // The first screen follows the vendor's name and the pixmap formats.
    const qsizetype screen = 40 + ((qFromLittleEndian<quint16>(setup.constData() + 24) + 3) & ~3)
                             + 8 * quint8(setup.at(29));
    if (setupSize < screen + 4)
        return {};
    x.root = xWord(setup, screen);
    return x;
}

} // namespace

Probe askX(const QByteArray &display, Deadline deadline)
{
    // An X server resetting as its last client left hangs up on whoever
    // connected meanwhile, and takes connections again a moment later.
    const Deadline retries = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
    for (;;) {
        const XLink link = linkX(display, deadline);
        if (link.answer != Answer::Answers)
            return {link.answer, {}, {}};
        QByteArray reply;
        Probe probe = xReply(exchange(*link.socket, link.hello, reply, 1024, deadline), reply);
        if (probe.answer == Answer::Answers)
            probe.held = link.socket;
        if (probe.answer != Answer::Closed || Clock::now() >= retries)
            return probe;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Xft.dpi is one line of the root window's resources, which Qt and GTK
// size themselves by.
double askXScale(const QByteArray &display, Deadline deadline)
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

int askWindowScale(const QByteArray &display, Deadline deadline)
{
    const std::optional<XSession> x = openX(display, deadline);
    if (!x)
        return 1;
    const quint32 selection = x->atom(Desktop::xsettingsSelection(display));
    if (!selection)
        return 1;
    const QByteArray reply = x->ask(xRequest(23, 0, {selection})); // GetSelectionOwner
    const quint32 owner = reply.isEmpty() ? 0 : xWord(reply, 8);
    const quint32 name = x->atom(Desktop::xsettingsProperty);
    if (!owner || !name)
        return 1;
    const QVariant scale = Desktop::xsetting(x->property(owner, name), "Gdk/WindowScalingFactor");
    return scale.typeId() == QMetaType::Int && scale.toInt() > 1 ? scale.toInt() : 1;
}

} // namespace Startup
