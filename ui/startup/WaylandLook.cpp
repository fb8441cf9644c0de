#include "WaylandLook.h"

#include "Socket.h"

#include <QList>
#include <QSize>

#include <algorithm>
#include <cstring>

namespace Startup {

namespace {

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

} // namespace

// wl_display.sync (object 1, request 0, 12 bytes, new callback 2): any
// compositor answers it at once with the callback's done event.
Probe askWayland(const QByteArray &path, Deadline deadline)
{
    if (path.isEmpty())
        return {Answer::NotThere, {}, {}};
    socklen_t length = 0;
    const sockaddr_un address = unixAddress(path, false, length);
    const Socket socket(AF_UNIX);
    if (const Answer a = connectTo(socket, reinterpret_cast<const sockaddr *>(&address), length, deadline);
        a != Answer::Answers)
        return {a, {}, {}};
    QByteArray reply;
    return {exchange(socket, wlRequest(1, 0, wlUint(2)), reply, 8, deadline), {}, {}};
}

// The largest scale of the compositor's outputs: what a native window is
// drawn at on the densest screen. Each output's mode against its size in
// the desktop's logical pixels (xdg_output), which holds a fraction such as
// 1.5; without that, wl_output's scale, a whole number rounded up. The
// registry names the outputs; they are bound at version 2, the first with
// the scale event (or lower, as offered), and a second sync waits for what
// they send. 1 where anything is amiss.
double askWaylandScale(const QByteArray &path, Deadline deadline)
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
        if (exchange(socket, outgoing, in, 8, deadline) != Answer::Answers || in.size() < 8)
            return 1;
        outgoing.clear();
        const quint32 object = get32(in, 0);
        const quint32 sizeAndOpcode = get32(in, 4);
        const qsizetype size = qsizetype(sizeAndOpcode >> 16);
        const quint16 opcode = quint16(sizeAndOpcode & 0xffff);
        if (size < 8 || exchange(socket, {}, in, size, deadline) != Answer::Answers || in.size() < size)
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

} // namespace Startup
