#pragma once

// A look at a display's socket that never waits past its deadline: a
// stopped Xwayland or a frozen compositor takes a connection and never
// answers it, and the libraries would wait for it for ever.

#include "Probes.h"

#include <QByteArray>

#include <utility>

#include <sys/socket.h>
#include <sys/un.h>

namespace Startup {

class Socket
{
public:
    explicit Socket(int domain);
    ~Socket();
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return fd_; }
    // The descriptor is the caller's from now on.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A Unix socket's address: a path, or a name in the abstract namespace.
sockaddr_un unixAddress(const QByteArray &path, bool abstract, socklen_t &length);

// Connects, refused or not there as the socket says, or NoAnswer at the
// deadline: a listener whose queue is full refuses with EAGAIN until it
// takes one, or never.
Answer connectTo(const Socket &socket, const sockaddr *address, socklen_t length, Deadline deadline);

// Sends `request` whole, then reads until `reply` holds `want` bytes.
// Answers when it does, or when some came before the peer hung up or the
// deadline passed; Closed or NoAnswer when none came.
Answer exchange(const Socket &socket, const QByteArray &request, QByteArray &reply, qsizetype want,
                Deadline deadline);

} // namespace Startup
