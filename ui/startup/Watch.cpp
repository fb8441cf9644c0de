/*
 * Holds everything written to stderr while the window system starts by pointing descriptor 2 at an
 * anonymous memory file, then puts the real stderr back. A successful start replays the held
 * bytes, a Qt fatal message drops them for the chooser's one-line cause, and an exit() or fatal
 * signal replays them followed by a line of its own. All of this state lives in file-scope
 * globals, so only one Watch, the one in current, is active at a time.
 */
#include "Watch.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Startup {

namespace {

// The signal handler can reach only plain globals.
int savedFd = -1; // the real stderr
int heldFd = -1;  // what was written to stderr meanwhile
volatile std::sig_atomic_t holding = 0;
Watch *current = nullptr;

constexpr int fatalSignals[] = {SIGABRT, SIGTRAP, SIGSEGV, SIGBUS, SIGILL, SIGFPE};
// Filled in the same order as fatalSignals, so entry i is the handler that was there before for
// fatalSignals[i].
struct sigaction previous[std::size(fatalSignals)];

void writeAll(int fd, const char *text, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= size_t(n);
    }
}

// Async-signal-safe: only dup2, read, write and lseek.
void putBack(bool replay)
{
    ::dup2(savedFd, STDERR_FILENO);
    if (!replay)
        return;
    char buffer[4096];
    ::lseek(heldFd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(heldFd, buffer, sizeof buffer)) > 0;)
        writeAll(STDERR_FILENO, buffer, size_t(n));
}

void onSignal(int signal)
{
    if (holding) {
        holding = 0;
        putBack(true);
        char line[] = "vexlor: stopped by signal 00 while starting; the lines above say why\n";
        // Points at the "00" placeholder and writes only the last two decimal digits, so signal 11
        // becomes "1" and "1".
        char *digits = line + sizeof "vexlor: stopped by signal " - 1;
        digits[0] = char('0' + signal / 10 % 10);
        digits[1] = char('0' + signal % 10);
        writeAll(STDERR_FILENO, line, sizeof line - 1);
    }
    for (size_t i = 0; i < std::size(fatalSignals); ++i)
        if (fatalSignals[i] == signal)
            ::sigaction(signal, &previous[i], nullptr);
    // Delivered as the handler returns, by the handler that was there before.
    ::raise(signal);
}

void release(bool replay)
{
    if (!holding)
        return;
    // Flushes stdio's buffer first, so text still waiting in it lands in the held file before that
    // file is replayed.
    std::fflush(stderr);
    holding = 0;
    for (size_t i = 0; i < std::size(fatalSignals); ++i)
        ::sigaction(fatalSignals[i], &previous[i], nullptr);
    putBack(replay);
    ::close(savedFd);
    ::close(heldFd);
    savedFd = heldFd = -1;
}

} // namespace

void keepStandardStreams()
{
    // A closed descriptor makes F_GETFD fail; since lower ones are already filled, open usually
    // returns fd itself, and dup2 handles any other result.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

Watch::Watch(Chooser &chooser, const QString &platform)
    : chooser_(chooser)
    , platform_(platform)
{
    std::fflush(stderr);
    // Keeps the saved copy at 3 or above, so it can never take one of the standard descriptors.
    savedFd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    heldFd = ::memfd_create("vexlor-start", MFD_CLOEXEC);
    if (savedFd < 0 || heldFd < 0 || ::dup2(heldFd, STDERR_FILENO) < 0) {
        // Nothing can be held: the lines go straight out, which loses none.
        if (savedFd >= 0)
            ::close(savedFd);
        if (heldFd >= 0)
            ::close(heldFd);
        savedFd = heldFd = -1;
    } else {
        holding = 1;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(fatalSignals); ++i)
            ::sigaction(fatalSignals[i], &action, &previous[i]);
    }
    current = this;
    // Registers onExit once per process, however many Watches are made.
    static const bool registered = (std::atexit(onExit), true);
    Q_UNUSED(registered)
    qtHandler_ = qInstallMessageHandler(onQtMessage);
}

Watch::~Watch()
{
    done();
}

void Watch::done()
{
    // Makes done harmless to repeat, as the destructor does after an explicit done.
    if (current != this)
        return;
    qInstallMessageHandler(qtHandler_);
    current = nullptr;
    release(true);
}

void Watch::fail(const QString &cause)
{
    release(false);
    giveUp(cause);
}

void Watch::onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // fail never returns, so the earlier handler never sees a fatal message.
    if (type == QtFatalMsg && current)
        current->fail(current->chooser_.cause(current->platform_, message));
    if (current && current->qtHandler_)
        current->qtHandler_(type, context, message);
}

// A library that gives up calls exit() (Xlib does when its display goes
// away): its own words come out, and ours after them.
void Watch::onExit()
{
    // Does nothing once release has run, since release clears holding.
    if (!holding || !current)
        return;
    const QString cause = current->chooser_.causeAfterExit(current->platform_);
    release(true);
    std::fprintf(stderr, "vexlor: %s\n", qPrintable(cause));
    std::fflush(stderr);
}

} // namespace Startup
