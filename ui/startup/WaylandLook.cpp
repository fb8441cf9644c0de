#include "WaylandLook.h"

#include "Socket.h"

#include <QList>
#include <QSize>

#include <wayland-client.h>

#include "xdg-output-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <memory>

#include <poll.h>
#include <unistd.h>

// libwayland speaks the protocol; the socket and the waiting are ours, as
// in Mesa's loader, so that no read waits past the deadline: libwayland's
// own round trip would wait for ever on a frozen compositor.

namespace Startup {

namespace {

struct DisplayDeleter {
    void operator()(wl_display *display) const { wl_display_disconnect(display); }
};
using Display = std::unique_ptr<wl_display, DisplayDeleter>;

// libwayland's own lines (a protocol error) are not the user's business
// before Qt starts: the look's answer says what matters.
void quiet(const char *, va_list) {}

// A connection to the compositor at that socket, or why there is none. The
// socket is libwayland's once connected.
Answer connectWayland(const QByteArray &path, Deadline deadline, Display &display)
{
    if (path.isEmpty())
        return Answer::NotThere;
    socklen_t length = 0;
    const sockaddr_un address = unixAddress(path, false, length);
    Socket socket(AF_UNIX);
    const Answer answer = connectTo(socket, reinterpret_cast<const sockaddr *>(&address), length, deadline);
    if (answer != Answer::Answers)
        return answer;
    wl_log_set_handler_client(quiet);
    display.reset(wl_display_connect_to_fd(socket.release()));
    return display ? Answer::Answers : Answer::OutOfFiles;
}

void callbackDone(void *data, wl_callback *, uint32_t)
{
    *static_cast<bool *>(data) = true;
}
const wl_callback_listener callbackListener = {callbackDone};

// A sync and what comes before its answer: Answers once it came, NoAnswer
// at the deadline, Closed where the compositor hung up. A compositor that
// said something libwayland could not take (an error, a message cut
// short) has answered all the same.
Answer roundTrip(wl_display *display, Deadline deadline)
{
    bool done = false;
    wl_callback *callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &callbackListener, &done);
    const auto end = [&](Answer answer) {
        wl_callback_destroy(callback);
        const int error = wl_display_get_error(display);
        if (answer == Answer::Closed && error && error != EPIPE && error != ECONNRESET)
            return Answer::Answers;
        return answer;
    };
    const int fd = wl_display_get_fd(display);
    while (!done) {
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return end(Answer::Closed);
        if (done) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return end(Answer::Closed);
        }
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = ::poll(&p, 1, int(std::max<long long>(0, left.count())));
        if (ready < 0 && errno == EINTR) {
            wl_display_cancel_read(display);
            continue;
        }
        if (ready <= 0) {
            wl_display_cancel_read(display);
            return end(Answer::NoAnswer);
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return end(Answer::Closed);
    }
    return end(Answer::Answers);
}

// What the outputs tell of themselves: each one's current mode, in
// pixels, and its size in the desktop's logical pixels (xdg_output), which
// holds a fraction such as 1.5; without that, wl_output's scale, a whole
// number rounded up.
struct Output {
    uint32_t name = 0, version = 1;
    wl_output *output = nullptr;
    zxdg_output_v1 *logicalOutput = nullptr;
    int scale = 1;
    QSize mode, logical;
};

struct Outputs {
    QList<Output *> all;
    zxdg_output_manager_v1 *manager = nullptr;
    uint32_t managerName = 0;

    ~Outputs()
    {
        for (Output *o : std::as_const(all)) {
            if (o->logicalOutput)
                zxdg_output_v1_destroy(o->logicalOutput);
            if (o->output)
                wl_output_destroy(o->output);
            delete o;
        }
        if (manager)
            zxdg_output_manager_v1_destroy(manager);
    }
};

void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version)
{
    auto *outputs = static_cast<Outputs *>(data);
    if (qstrcmp(interface, wl_output_interface.name) == 0) {
        // Version 2 is the first with the scale event.
        auto *output = new Output;
        output->name = name;
        output->version = std::min<uint32_t>(version, 2);
        outputs->all.append(output);
    } else if (qstrcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        outputs->managerName = name;
    }
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

void outputGeometry(void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *,
                    const char *, int32_t)
{
}
void outputMode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output *>(data)->mode = QSize(width, height);
}
void outputDone(void *, wl_output *) {}
void outputScale(void *data, wl_output *, int32_t factor)
{
    static_cast<Output *>(data)->scale = factor;
}
const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone, outputScale,
#ifdef WL_OUTPUT_NAME_SINCE_VERSION
                                           nullptr, nullptr
#endif
};

void logicalPosition(void *, zxdg_output_v1 *, int32_t, int32_t) {}
void logicalSize(void *data, zxdg_output_v1 *, int32_t width, int32_t height)
{
    static_cast<Output *>(data)->logical = QSize(width, height);
}
void logicalDone(void *, zxdg_output_v1 *) {}
const zxdg_output_v1_listener logicalListener = {logicalPosition, logicalSize, logicalDone, nullptr, nullptr};

} // namespace

// Any compositor answers a sync at once.
Probe askWayland(const QByteArray &path, Deadline deadline)
{
    Display display;
    if (const Answer a = connectWayland(path, deadline, display); a != Answer::Answers)
        return {a, {}, {}};
    return {roundTrip(display.get(), deadline), {}, {}};
}

// The registry names the outputs; once bound, a second round trip waits
// for what they send. 1 where anything is amiss.
double askWaylandScale(const QByteArray &path, Deadline deadline)
{
    Display display;
    if (connectWayland(path, deadline, display) != Answer::Answers)
        return 1;
    Outputs outputs;
    wl_registry *registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &registryListener, &outputs);
    const auto end = [registry](double scale) {
        wl_registry_destroy(registry);
        return scale;
    };
    if (roundTrip(display.get(), deadline) != Answer::Answers || wl_display_get_error(display.get()))
        return end(1);
    if (outputs.all.isEmpty())
        return end(1);
    for (Output *o : std::as_const(outputs.all)) {
        o->output = static_cast<wl_output *>(wl_registry_bind(registry, o->name, &wl_output_interface, o->version));
        wl_output_add_listener(o->output, &outputListener, o);
    }
    if (outputs.managerName) {
        outputs.manager = static_cast<zxdg_output_manager_v1 *>(
            wl_registry_bind(registry, outputs.managerName, &zxdg_output_manager_v1_interface, 1));
        for (Output *o : std::as_const(outputs.all)) {
            o->logicalOutput = zxdg_output_manager_v1_get_xdg_output(outputs.manager, o->output);
            zxdg_output_v1_add_listener(o->logicalOutput, &logicalListener, o);
        }
    }
    if (roundTrip(display.get(), deadline) != Answer::Answers || wl_display_get_error(display.get()))
        return end(1);
    double largest = 1;
    for (const Output *o : std::as_const(outputs.all)) {
        // A turned screen turns both sizes; the longer sides still match.
        const int logical = std::max(o->logical.width(), o->logical.height());
        const int pixels = std::max(o->mode.width(), o->mode.height());
        largest = std::max(largest, logical > 0 && pixels > 0 ? double(pixels) / logical : double(o->scale));
    }
    return end(largest);
}

} // namespace Startup
