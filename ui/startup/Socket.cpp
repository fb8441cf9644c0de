/*
 * Helpers for non-blocking Unix stream sockets, each bounded by a Deadline. Socket owns a
 * descriptor and closes it in its destructor. unixAddress builds an address, connectTo connects,
 * and exchange sends a request and reads up to a wanted length. Each failure becomes an Answer.
 */
#include "Socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace Startup {

namespace {

// Only EMFILE and ENFILE mean out of files. Any other error, such as ENOENT or ECONNREFUSED,
// counts as nothing listening.
Answer fromErrno(int error)
{
    return error == EMFILE || error == ENFILE ? Answer::OutOfFiles : Answer::NotThere;
}

int msLeft(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at 0 so that a passed deadline makes poll return at once, rather than wait forever
    // as a negative timeout would.
    return int(std::max<long long>(0, left.count()));
}

bool waitFor(int fd, short events, Deadline deadline)
{
    pollfd p{fd, events, 0};
    for (;;) {
        // The remaining time is worked out again after each EINTR. The loop returns false on a
        // timeout or any other error.
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

// fd_ is -1 if socket() fails. connectTo then reports the errno socket() left, so nothing may
// change errno in between.
Socket::Socket(int domain)
    : fd_(::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
{
}

Socket::~Socket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

sockaddr_un unixAddress(const QByteArray &path, bool abstract, socklen_t &length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype room = qsizetype(sizeof address.sun_path) - 1;
    const qsizetype size = std::min(path.size(), room);
    // An abstract address skips sun_path[0], leaving a leading zero byte. The path is cut to one
    // byte less than sun_path's size.
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.constData(), size_t(size));
    // The extra byte covers the terminating zero, or the leading zero for an abstract name. A
    // 20-byte path gives the offset plus 21.
    length = socklen_t(offsetof(sockaddr_un, sun_path) + size + 1);
    return address;
}

Answer connectTo(const Socket &socket, const sockaddr *address, socklen_t length, Deadline deadline)
{
    if (socket.fd() < 0)
        return fromErrno(errno);
    for (;;) {
        if (::connect(socket.fd(), address, length) == 0)
            return Answer::Answers;
        if (errno == EINTR)
            continue;
        // EAGAIN is retried every 20 ms until the deadline.
        if (errno == EAGAIN) {
            if (Clock::now() >= deadline)
                return Answer::NoAnswer;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (errno != EINPROGRESS)
            return fromErrno(errno);
        // EINPROGRESS is followed by a wait for writability, and the result is then read from
        // SO_ERROR.
        if (!waitFor(socket.fd(), POLLOUT, deadline))
            return Answer::NoAnswer;
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size);
        return error ? fromErrno(error) : Answer::Answers;
    }
}

Answer exchange(const Socket &socket, const QByteArray &request, QByteArray &reply, qsizetype want,
                Deadline deadline)
{
    // Partial sends resume at sent. MSG_NOSIGNAL keeps a hung-up peer from raising SIGPIPE. A send
    // that returns 0, or fails with an error other than EAGAIN or EINTR, counts as Closed.
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n = ::send(socket.fd(), request.constData() + sent, size_t(request.size() - sent),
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
    // Reads only up to want, so no bytes past it are consumed. Bytes already in reply count toward
    // want.
    while (reply.size() < want) {
        const ssize_t n =
            ::recv(socket.fd(), buffer, std::min<size_t>(sizeof buffer, size_t(want - reply.size())), 0);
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

} // namespace Startup
