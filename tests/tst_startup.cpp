// Start-up's choice of window system and the line the user reads when there
// is none: a table of environments and of what the displays answered, then
// the real looks against sockets made here, then the held stderr in a child
// process for each way a start can end.

#include "Chooser.h"
#include "XSettings.h"
#include "Watch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Startup;
using namespace std::chrono_literals;

// Lets Answer be a column type in the data tables and be read back with QFETCH; without this
// declaration, addColumn<Answer> does not compile.
Q_DECLARE_METATYPE(Startup::Answer)

namespace {

// Several expected failure lines end with this tail. The held-lines table appends it converted to
// UTF-8, so the strings must match byte for byte.
const QString advice = QStringLiteral("For a virtual one: `Xvfb :99 &` and `export DISPLAY=:99`.");

// A listening Unix socket, at a path or in the abstract namespace, that
// serves each connection with `serve` on a thread of its own; without
// `serve` it takes connections and never reads them.
class FakeDisplay
{
public:
    // abstract puts the name in the Linux abstract namespace, where it is no file and needs no
    // removal. backlog goes to listen, and looksKeepTheirDeadline passes 0 to get a queue that
    // fills at once. A failed bind or listen ends the whole run through qFatal.
    FakeDisplay(const QByteArray &path, bool abstract, std::function<void(int)> serve, int backlog = 8)
        : path_(path)
        , fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // Zero-filled. For an abstract name, sun_path[0] is already the zero byte that marks it.
        // For a file path, the terminator after the copied name is already in place.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path_.constData(), size_t(path_.size()));
        // The length counts one byte beyond the name's bytes. For an abstract name that byte is
        // the leading zero; for a path it is the terminator. E.g. "/tmp/.X11-unix/X7345" is 20
        // bytes, so the length is offsetof plus 21.
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + path_.size() + 1);
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(fd_, backlog) != 0)
            qFatal("cannot listen on %s", path_.constData());
        // Without serve there is no thread. Connections then wait in the listen queue, taken by
        // the kernel and never read, which is what the deadline tests rely on.
        if (serve)
            thread_ = std::thread([this, serve] {
                // Clients are served one after another on this single thread, and the loop ends as
                // soon as accept fails.
                for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0;) {
                    // serve may return early on a request it does not expect. The close that
                    // follows is then the hang-up the client sees.
                    serve(client);
                    ::close(client);
                }
            });
    }
    // shutdown comes before join so that a thread blocked in accept returns and leaves its loop.
    // The descriptor is closed only after the join, so the thread never uses a closed or reused
    // number.
    ~FakeDisplay()
    {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    // For an abstract name this is the name without its leading zero, which is the form the tests
    // pass to the looks.
    QByteArray path() const { return path_; }

private:
    QByteArray path_;
    int fd_;
    // The thread captures this, so a FakeDisplay must stay where it was built; every use here is a
    // local that outlives its looks.
    std::thread thread_;
};

// Discards up to size bytes of a request whose content the fake does not check. It stops early at
// end of stream or on an error, so a client that sends less cannot hang the server.
void readSome(int fd, size_t size)
{
    char buffer[256];
    while (size > 0) {
        // Asks for no more than is still wanted, so bytes of a later request are not consumed.
        const ssize_t n = ::read(fd, buffer, std::min(size, sizeof buffer));
        if (n <= 0)
            return;
        size -= size_t(n);
    }
}

// A look that gave up at its deadline has hung up: that is no signal to die of.
void writeBytes(int fd, const QByteArray &bytes)
{
    // MSG_NOSIGNAL turns a send to a peer that has gone into an error return instead of SIGPIPE,
    // which would end the test process. A short or failed send only warns.
    if (::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
        qWarning("short write");
}

// An X server's reply to the connection set-up: the status byte, and for a
// refusal the reason's length and the reason.
QByteArray xReply(char status, const QByteArray &reason = {})
{
    // Worked example: "No protocol specified" is 21 bytes, padded with 3 zeros to 24, so words is
    // 6. An empty reason adds nothing and words is 0.
    QByteArray padded = reason;
    padded.append((4 - padded.size() % 4) % 4, '\0');
    QByteArray reply;
    // The second byte holds the reason's unpadded length in one char, so only reasons up to 255
    // bytes fit. The four bytes after it are copied as they stand.
    reply.append(status).append(char(reason.size())).append("\x0b\0\0\0", 4);
    const auto words = quint16(padded.size() / 4);
    // The padded reason's length in 4-byte words goes low byte first.
    reply.append(char(words & 0xff)).append(char(words >> 8));
    return reply + padded;
}

// Wayland's wire, in this machine's order: an event is its object, size
// and opcode, then 32-bit words and strings.
QByteArray wlWord(quint32 value)
{
    // Copies the value's bytes in this machine's order, with no conversion.
    return QByteArray(reinterpret_cast<const char *>(&value), 4);
}

QByteArray wlText(const QByteArray &text)
{
    // The length word counts the terminating zero. The padding 4 - size % 4 is never 0, so at
    // least one zero always follows. "wl_output" (9 bytes) gives the word 10, the text and 3
    // zeros: 16 bytes. A 12-byte text gets 4 zeros.
    QByteArray bytes = wlWord(quint32(text.size() + 1)) + text;
    bytes.append(4 - text.size() % 4, '\0');
    return bytes;
}

QByteArray wlEvent(quint32 object, quint16 opcode, const QByteArray &arguments)
{
    // The second word has the whole message size, header included, in its high 16 bits and the
    // opcode in its low 16. wlEvent(3, 0, wlWord(0)) is 12 bytes and carries size 12.
    return wlWord(object) + wlWord(quint32(8 + arguments.size()) << 16 | opcode) + arguments;
}

// Reads until size bytes have come. On end of stream or an error it returns what did come, so a
// short request makes the exact comparison after it fail instead of blocking.
QByteArray readBytes(int fd, qsizetype size)
{
    QByteArray bytes(size, '\0');
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(size - got));
        if (n <= 0)
            break;
        got += n;
    }
    return bytes.left(got);
}

// A compositor with an output at each of `scales`, each showing a mode of
// 2880x1800 pixels; with `logical` sizes, it has xdg_output too. It sends
// the registry's globals; then, for exactly the requests expected (each
// output bound as wl_output at version 2, the manager and an xdg_output
// for each, and a sync), each output's mode, scale, done and logical size,
// and the sync's done; for anything else, an error.
void serveOutputs(int client, const QList<int> &scales, const QList<QSize> &logical)
{
    const qsizetype n = scales.size();
    const bool xdg = !logical.isEmpty();
    // The client's get_registry and sync are 12 bytes each; they are consumed here, not checked.
    readBytes(client, 24); // get_registry and sync
    // Globals go out as events on the registry, object 2: wl_compositor as name 1 at version 5,
    // each output as name 10 + i at version 4, and the manager as name 20 at version 3.
    QByteArray events = wlEvent(2, 0, wlWord(1) + wlText("wl_compositor") + wlWord(5));
    for (qsizetype i = 0; i < n; ++i)
        events += wlEvent(2, 0, wlWord(quint32(10 + i)) + wlText("wl_output") + wlWord(4));
    if (xdg)
        events += wlEvent(2, 0, wlWord(20) + wlText("zxdg_output_manager_v1") + wlWord(3));
    // The globals end with done on the first sync's callback, object 3, which is why new ids below
    // start at 4.
    writeBytes(client, events + wlEvent(3, 0, wlWord(0)));
    // With no output there is nothing to bind, so nothing more is read and the client is left to
    // its fallback.
    if (n == 0)
        return;
    // Byte counts of the expected requests. Each wl_output bind is 8 header + 4 name + 16 text + 4
    // version + 4 id = 36. The manager bind is 8 + 4 + 28 + 4 + 4 = 48. Each get_xdg_output is 16,
    // and the final sync is 12. Two outputs with xdg: 72 + 48 + 32 + 12 = 164.
    const QByteArray binds = readBytes(client, 36 * n + (xdg ? 48 + 16 * n : 0) + 12);
    // Requests are laid out as events are: object, size and opcode, words.
    const quint32 manager = quint32(4 + n), callback = quint32(4 + n + (xdg ? 1 + n : 0));
    QByteArray expected;
    for (qsizetype i = 0; i < n; ++i)
        expected += wlEvent(2, 0, wlWord(quint32(10 + i)) + wlText("wl_output") + wlWord(2) + wlWord(quint32(4 + i)));
    if (xdg) {
        // The manager must be bound at version 1, then get_xdg_output (opcode 1) sent once per
        // output, in the outputs' order.
        expected += wlEvent(2, 0, wlWord(20) + wlText("zxdg_output_manager_v1") + wlWord(1) + wlWord(manager));
        for (qsizetype i = 0; i < n; ++i)
            expected += wlEvent(manager, 1, wlWord(quint32(manager + 1 + i)) + wlWord(quint32(4 + i)));
    }
    // The sync, on the display object 1, must come last.
    expected += wlEvent(1, 0, wlWord(callback));
    if (binds != expected) {
        // An error event on the display object naming object 4. No scale follows, so the test sees
        // the client's fallback value.
        writeBytes(client, wlEvent(1, 0, wlWord(4) + wlWord(0) + wlText("bad bind")));
        return;
    }
    events.clear();
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 id = quint32(4 + i);
        // Every output shows the same 2880x1800 mode, the size that the logical sizes in the data
        // table are measured against.
        events += wlEvent(id, 1, wlWord(3) + wlWord(2880) + wlWord(1800) + wlWord(60000));
        // Scale (opcode 3) and done (opcode 2) follow the mode, and each output's events come
        // together, in order of their ids.
        events += wlEvent(id, 3, wlWord(quint32(scales[i])));
        events += wlEvent(id, 2, {});
        // The logical size goes to that output's own xdg_output, manager + 1 + i, so logical needs
        // one entry for each scale.
        if (xdg)
            events += wlEvent(manager + 1 + quint32(i), 1,
                              wlWord(quint32(logical[i].width())) + wlWord(quint32(logical[i].height())));
    }
    // done on the client's final callback ends the round trip.
    writeBytes(client, events + wlEvent(callback, 0, wlWord(0)));
}

// SIZE bytes, least significant first; past the fourth, zeros.
QByteArray le(quint32 value, int size)
{
    // Worked example: le(0x2a5, 4) is a5 02 00 00, and le(24, 8) is 18 followed by seven zeros. A
    // size below 4 drops the high bytes.
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(i < 4 ? char(value >> (8 * i) & 0xff) : '\0');
    return bytes;
}

QByteArray padded(QByteArray bytes)
{
    // Pads only when needed: 13 bytes become 16, and 16 stay 16. wlText, by contrast, always adds
    // at least one zero.
    bytes.append((4 - bytes.size() % 4) % 4, '\0');
    return bytes;
}

// An X server that accepts us, with one pixmap format and one screen, its
// root window 0x2a5.
void serveSetup(int client)
{
    // The client's 12-byte set-up request is consumed unchecked.
    readBytes(client, 12);
    QByteArray setup = le(0, 16) + le(4, 2) + le(65535, 2) + le(1, 1) + le(1, 1) + le(0, 10);
    setup += "Fake" + le(24, 8) + le(0x2a5, 4) + le(0, 36);
    // The length field is setup.size() / 4. The set-up bytes built above come to 84, so it is 21.
    writeBytes(client, QByteArray("\x01\0\x0b\0\0\0", 6) + le(quint32(setup.size() / 4), 2) + setup);
}

// The reply to GetProperty: 8-bit VALUE of TYPE.
QByteArray propertyReply(quint32 type, const QByteArray &value)
{
    // The value's byte count has its own field, while the reply's length is counted in padded
    // words. "Xft.dpi:\t192\n" is 13 bytes, padded to 16, so the length is 4.
    return "\x01\x08" + le(1, 2) + le(quint32(padded(value).size() / 4), 4) + le(type, 4) + le(0, 4)
           + le(quint32(value.size()), 4) + le(0, 12) + padded(value);
}

// Keeps `resources` on the root window: answers GetProperty(root,
// RESOURCE_MANAGER).
void serveResources(int client, const QByteArray &resources)
{
    serveSetup(client);
    // Only the window and the property, bytes 4 to 11 of the 24-byte request, are checked.
    const QByteArray request = readBytes(client, 24);
    // Any other request gets no reply, and the socket closes when this returns. A wrong request
    // therefore shows up as the scale look's fallback.
    if (request.mid(4, 8) != le(0x2a5, 4) + le(23, 4)) // root, RESOURCE_MANAGER
        return;
    // Answers with type atom 31 whatever type was asked for.
    writeBytes(client, propertyReply(31, resources));
}

// A settings daemon's XSETTINGS, as a client finds them: the owner (0x400001)
// of _XSETTINGS_S0 (atom 300), and its _XSETTINGS_SETTINGS (301).
void serveXSettings(int client, const QByteArray &settings)
{
    // Every reply this fake sends has this 32-byte shape (2 + 2 + 4 + 4 + 20); only the atom or
    // window inside changes.
    const auto atomReply = [](quint32 atom) { return QByteArray("\x01\0", 2) + le(2, 2) + le(0, 4) + le(atom, 4) + le(0, 20); };
    serveSetup(client);
    QByteArray request = readBytes(client, 24);
    // Each request is checked byte for byte. At the first mismatch the function returns and the
    // socket closes, so the look must end with no window scale. The length 6 counts 24 bytes in
    // words: 8 of header and 16 of padded name.
    if (request != "\x10\x01" + le(6, 2) + le(13, 4) + padded("_XSETTINGS_S0")) // InternAtom, only if it exists
        return;
    writeBytes(client, atomReply(300));
    // The owner must be asked for with the atom just handed out, 300.
    if (readBytes(client, 8) != QByteArray("\x17\0", 2) + le(2, 2) + le(300, 4)) // GetSelectionOwner
        return;
    writeBytes(client, atomReply(0x400001));
    // "_XSETTINGS_SETTINGS" is 19 bytes, padded to 20, so the request is 28 bytes or 7 words.
    if (readBytes(client, 28) != "\x10\x01" + le(7, 2) + le(19, 4) + padded("_XSETTINGS_SETTINGS"))
        return;
    writeBytes(client, atomReply(301));
    request = readBytes(client, 24);
    // Only the first 12 bytes are checked: opcode, length, the owner's window and the settings
    // atom. The type, offset and length asked for are not checked.
    if (request.left(12) != QByteArray("\x14\0", 2) + le(6, 2) + le(0x400001, 4) + le(301, 4)) // GetProperty
        return;
    // The settings go back whole, typed with atom 301, the same atom as the property.
    writeBytes(client, propertyReply(301, settings));
}

// XSETTINGS as a settings daemon writes them: byte order, serial, count,
// then each setting's type, name, serial and value, in that order.
struct XSetting {
    // Written as one byte on the wire. A value outside the three names gets no value bytes at all,
    // which the unknown-type row depends on.
    enum Type : quint8 { Integer, String, Colour } type; // a daemon may send others
    QByteArray name;
    qint32 number = 0; // an integer's value
    QByteArray text;   // a string's
};

// The order byte comes first, so a reader can decode everything after it in either order.
QByteArray xsettings(bool bigEndian, const QList<XSetting> &settings)
{
    // Every number is built least significant first and then reversed for the other order, so both
    // orders carry the same values.
    const auto word = [bigEndian](quint32 value, int size) {
        QByteArray bytes = le(value, size);
        if (bigEndian)
            std::reverse(bytes.begin(), bytes.end());
        return bytes;
    };
    // The global serial 7 and each setting's serial 3 are arbitrary; only the layout matters to
    // the reader.
    QByteArray bytes = QByteArray(1, char(bigEndian)) + QByteArray(3, '\0') + word(7, 4)
                       + word(quint32(settings.size()), 4);
    for (const XSetting &setting : settings) {
        // Each setting is a type byte, a zero, the name's length in 2 bytes, the name padded to 4,
        // then its serial.
        bytes += QByteArray(1, char(setting.type)) + '\0' + word(quint32(setting.name.size()), 2)
                 + padded(setting.name) + word(3, 4);
        // There is no default case. Any other type leaves the setting with no value bytes, and the
        // next setting starts right after its serial.
        switch (setting.type) {
        case XSetting::Integer:
            bytes += word(quint32(setting.number), 4);
            break;
        case XSetting::String:
            // The length word counts the string's unpadded bytes; zeros follow up to a multiple of
            // 4.
            bytes += word(quint32(setting.text.size()), 4) + padded(setting.text);
            break;
        case XSetting::Colour: // red, green, blue, alpha
            // Four fixed 16-bit values. The tests only need them skipped, never read.
            bytes += word(0xffff, 2) + word(0x8000, 2) + word(0, 2) + word(0xffff, 2);
            break;
        }
    }
    return bytes;
}

// What a child left behind: its raw waitpid status and all it wrote to stderr.
struct Child {
    int status;
    QByteArray err;
};

// Set only in the forked child, before its body runs; the parent never changes it.
bool inChildProcess = false;

} // namespace

// The leak checker asks this at exit. A child here ends by exit(), as a
// library would; what it holds is the parent's, threads and all.
extern "C" int __lsan_is_turned_off()
{
    // Non-zero keeps the leak checker from reporting at a child's exit, since the child still
    // holds memory and threads that belong to the parent.
    return inChildProcess;
}

namespace {

// Runs `body` in a child process whose stderr is read back here.
Child inChild(const std::function<void()> &body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        qFatal("no pipe");
    // A fork rather than a thread, because the body may end its process by exit, qFatal or a
    // signal, and only a child can do that without ending the test run.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // After dup2, fd 2 alone holds the pipe's write end. Closing the original descriptors
        // leaves no stray copy to keep the parent's read from reaching end of stream.
        inChildProcess = true;
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        body();
        // A body that returns ends here with status 0, skipping exit handlers. Bodies that call
        // exit, qFatal or raise never reach this line.
        std::_Exit(0);
    }
    ::close(pipeFds[1]);
    // status starts at 0 and is filled in by waitpid.
    Child child{0, {}};
    char buffer[4096];
    // The parent closed its write end first, so this read reaches end of stream once the child's
    // fd 2 is closed. Reading everything before waitpid keeps a child with a lot to say from
    // blocking on a full pipe.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        child.err.append(buffer, n);
    ::close(pipeFds[0]);
    ::waitpid(pid, &child.status, 0);
    return child;
}

} // namespace

// Table tests drive Chooser through Probes made of lambdas. The real-look tests use Probes::real
// against FakeDisplay sockets, and the last two tests run inside children through inChild.
class tst_startup : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void scales_data();
    void scales();
    void causeAfterQtFailed_data();
    void causeAfterQtFailed();
    void realLooks_data();
    void realLooks();
    void xServerResetting();
    void realScales_data();
    void realScales();
    void windowScale_data();
    void windowScale();
    void realWindowScale_data();
    void realWindowScale();
    void xsettingRead_data();
    void xsettingRead();
    void looksKeepTheirDeadline();
    void theStartKeepsOneBudget_data();
    void theStartKeepsOneBudget();
    void runtimeFolderNotUtf8();
    void heldLines_data();
    void heldLines();
    void closedStderrStaysClosedToOthers();
};

// Each row gives what the environment holds, what the X and Wayland looks answer and the file
// limit. It then gives either the chosen platforms, joined by ';', or the one failure line; no row
// has both.
void tst_startup::choice_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("platform"); // "-": QT_QPA_PLATFORM not set
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<Answer>("x");
    QTest::addColumn<Answer>("w");
    QTest::addColumn<int>("fileLimit");
    QTest::addColumn<QString>("platforms");
    QTest::addColumn<QString>("failure");

    // One letter each keeps every row on one line: A answers, R refused, N no answer, C closed, T
    // not there, F out of files.
    const auto A = Answer::Answers, R = Answer::Refused, N = Answer::NoAnswer, C = Answer::Closed,
               T = Answer::NotThere, F = Answer::OutOfFiles;
    const QString none;
    const QString noDisplay =
        QStringLiteral("no graphical display found; run it from a desktop session. ") + advice;

    // The first three rows show that an unset QT_QPA_PLATFORM, an empty one and one of only ';'
    // are all treated alike.
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray("-") << QByteArray() << T << T << 1024 << none << noDisplay;
    QTest::newRow("QT_QPA_PLATFORM empty") << QByteArray() << QByteArray() << QByteArray("") << QByteArray() << T << T << 1024 << none << noDisplay;
    QTest::newRow("QT_QPA_PLATFORM only separators") << QByteArray() << QByteArray() << QByteArray(";") << QByteArray() << T << T << 1024 << none << noDisplay;
    QTest::newRow("xcb asked for, no DISPLAY") << QByteArray() << QByteArray() << QByteArray("xcb") << QByteArray() << T << T << 1024 << none
        << QStringLiteral("no graphical display found: no X display is set (DISPLAY). ") + advice;
    QTest::newRow("X answers") << QByteArray(":0") << QByteArray() << QByteArray("-") << QByteArray() << A << T << 1024 << QStringLiteral("xcb") << none;
    QTest::newRow("X not there") << QByteArray(":55") << QByteArray() << QByteArray("-") << QByteArray() << T << T << 1024 << none
        << QStringLiteral("cannot open the X display :55; is the desktop running? ") + advice;
    QTest::newRow("remote X not there") << QByteArray("localhost:77") << QByteArray() << QByteArray("-") << QByteArray() << T << T << 1024 << none
        << QStringLiteral("cannot open the X display localhost:77; is the desktop running? ") + advice;
    QTest::newRow("X frozen") << QByteArray(":1") << QByteArray() << QByteArray("-") << QByteArray() << N << T << 1024 << none
        << QStringLiteral("the X display :1 takes connections but does not answer; its server may be stopped or frozen");
    QTest::newRow("X hung up") << QByteArray(":1") << QByteArray() << QByteArray("-") << QByteArray() << C << T << 1024 << none
        << QStringLiteral("the X display :1 hung up without a word; its server may be ending");
    QTest::newRow("X, no file left") << QByteArray(":1") << QByteArray() << QByteArray("-") << QByteArray() << F << T << 1024 << none
        << QStringLiteral("cannot reach the X display :1: the process may open no more files (ulimit -n)");
    // Qt's own look for the cookie decides; its failure is explained later.
    QTest::newRow("X refused, nothing else") << QByteArray(":1") << QByteArray() << QByteArray("-") << QByteArray() << R << T << 1024 << QStringLiteral("xcb") << none;
    // A limit of 8 is below the 16 the message names, so even an answering X ends in a failure and
    // no platform.
    QTest::newRow("too few files") << QByteArray(":0") << QByteArray() << QByteArray("-") << QByteArray() << A << T << 8 << none
        << QStringLiteral("only 8 files may be open at once (ulimit -n), and a window needs at least 16; raise the limit with `ulimit -n 1024`");

    QTest::newRow("Wayland answers") << QByteArray() << QByteArray("wayland-1") << QByteArray("-") << QByteArray() << T << A << 1024 << QStringLiteral("wayland") << none;
    QTest::newRow("Wayland not there") << QByteArray() << QByteArray("wayland-77") << QByteArray("-") << QByteArray() << T << T << 1024 << none
        << QStringLiteral("cannot connect to the Wayland display wayland-77; is the desktop running?");
    QTest::newRow("Wayland frozen") << QByteArray() << QByteArray("wayland-1") << QByteArray("-") << QByteArray() << T << N << 1024 << none
        << QStringLiteral("the Wayland display wayland-1 takes connections but does not answer; its compositor may be stopped or frozen");
    QTest::newRow("Wayland hung up") << QByteArray() << QByteArray("wayland-1") << QByteArray("-") << QByteArray() << T << C << 1024 << none
        << QStringLiteral("the Wayland display wayland-1 hung up without a word; its compositor may be ending");
    QTest::newRow("wayland asked for, default socket missing") << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray() << T << T << 1024 << none
        << QStringLiteral("cannot connect to the Wayland display wayland-0; is the desktop running?");

    // When both displays answer and no desktop is named, Wayland goes first. The rows below show a
    // desktop, or the user's own QT_QPA_PLATFORM, changing that order.
    QTest::newRow("both, Wayland first") << QByteArray(":0") << QByteArray("wayland-1") << QByteArray("-") << QByteArray() << A << A << 1024 << QStringLiteral("wayland;xcb") << none;
    QTest::newRow("frozen Wayland beside a working X") << QByteArray(":0") << QByteArray("wayland-1") << QByteArray("-") << QByteArray() << A << N << 1024 << QStringLiteral("xcb") << none;
    QTest::newRow("dead Wayland beside a working X") << QByteArray(":0") << QByteArray("wayland-1") << QByteArray("-") << QByteArray() << A << T << 1024 << QStringLiteral("xcb") << none;
    // With both displays dead, the failure names the Wayland display, the first in the order.
    QTest::newRow("dead X beside a dead Wayland: the first named") << QByteArray(":55") << QByteArray("wayland-77") << QByteArray("-") << QByteArray() << T << T << 1024 << none
        << QStringLiteral("cannot connect to the Wayland display wayland-77; is the desktop running?");
    QTest::newRow("GNOME: its Xwayland first") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("-") << QByteArray("ubuntu:GNOME") << A << A << 1024 << QStringLiteral("xcb;wayland") << none;
    QTest::newRow("KDE: its Xwayland first") << QByteArray(":1") << QByteArray("wayland-0") << QByteArray("-") << QByteArray("KDE") << A << A << 1024 << QStringLiteral("xcb;wayland") << none;
    QTest::newRow("GNOME, wrong cookie: Wayland alone, no X noise") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("-") << QByteArray("GNOME") << R << A << 1024 << QStringLiteral("wayland") << none;
    QTest::newRow("GNOME, frozen Xwayland: Wayland alone") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("-") << QByteArray("GNOME") << N << A << 1024 << QStringLiteral("wayland") << none;
    QTest::newRow("sway: Wayland first") << QByteArray(":0") << QByteArray("wayland-1") << QByteArray("-") << QByteArray("sway") << A << A << 1024 << QStringLiteral("wayland;xcb") << none;
    // The user's "wayland;xcb" loses wayland, whose display is not there, and keeps xcb.
    QTest::newRow("user's list past a dead Wayland") << QByteArray(":0") << QByteArray() << QByteArray("wayland;xcb") << QByteArray() << A << T << 1024 << QStringLiteral("xcb") << none;
    QTest::newRow("user's order kept on GNOME") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray("GNOME") << A << A << 1024 << QStringLiteral("wayland") << none;
    QTest::newRow("platform options kept") << QByteArray(":0") << QByteArray() << QByteArray("xcb:nograb") << QByteArray() << A << T << 1024 << QStringLiteral("xcb:nograb") << none;
    // offscreen is passed through with no display at all, since there is nothing for a look to
    // reach.
    QTest::newRow("offscreen cannot be looked at") << QByteArray() << QByteArray() << QByteArray("offscreen") << QByteArray() << T << T << 1024 << QStringLiteral("offscreen") << none;
}

void tst_startup::choice()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, desktop);
    QFETCH(Answer, x);
    QFETCH(Answer, w);
    QFETCH(int, fileLimit);
    QFETCH(QString, platforms);
    QFETCH(QString, failure);

    // The runtime folder is fixed. qpaPlatform stays nullopt for "-", which keeps an unset
    // variable apart from an empty one.
    Environment env{display, wayland, "/run/user/1000", std::nullopt, {}, desktop};
    if (platform != "-")
        env.qpaPlatform = platform;
    // The probes in order: X look, Wayland look, plugin check, file limit, then three scale looks,
    // all answering 1 here. The X look's detail, "No protocol specified", never appears in these
    // failure lines.
    const Probes probes{
        [x](const QByteArray &) { return Probe{x, QStringLiteral("No protocol specified"), {}}; },
        [w](const QByteArray &) { return Probe{w, {}, {}}; },
        [](const QString &) { return true; },
        [fileLimit] { return fileLimit; },
        [](const QByteArray &) { return 1.0; },
        [](const QByteArray &) { return 1; },
        [](const QByteArray &) { return 1; },
    };
    const Plan plan = Chooser(env, probes).plan();
    QCOMPARE(plan.failure, failure);
    QCOMPARE(plan.platforms.join(u';'), platforms);
}

// On KDE Plasma, Xwayland unless KWin would enlarge its windows: the
// output's scale against the one X clients draw at (Xft.dpi over 96). On
// GNOME, Xwayland unless the scale is a fraction and Qt draws at one.
void tst_startup::scales_data()
{
    // xScale is what the X scale look gives for ":1", and waylandScale what the Wayland one gives.
    // drawsFractions goes into Probes after the look functions.
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<double>("xScale");
    QTest::addColumn<double>("waylandScale");
    QTest::addColumn<bool>("drawsFractions");
    QTest::addColumn<QString>("platforms");

    const QString x11 = QStringLiteral("xcb;wayland"), native = QStringLiteral("wayland;xcb");
    QTest::newRow("KDE at scale 1") << QByteArray("KDE") << 1.0 << 1.0 << true << x11;
    QTest::newRow("KDE at 2, X scaled by the system") << QByteArray("KDE") << 1.0 << 2.0 << true << native;
    QTest::newRow("KDE at 2, X applies it itself") << QByteArray("KDE") << 2.0 << 2.0 << true << x11;
    QTest::newRow("KDE at 1.5, X applies it itself") << QByteArray("KDE") << 1.5 << 1.5 << true << x11;
    QTest::newRow("KDE at 1.5, X scaled by the system") << QByteArray("KDE") << 1.0 << 1.5 << true << native;
    QTest::newRow("KDE at 1.25, X scaled by the system") << QByteArray("KDE") << 1.0 << 1.25 << true << native;
    // Xft.dpi 192 is 192 / 96 = 2, below the output's 3, so Wayland comes first. When the two are
    // equal, as in the rows above at 2 and 1.5, X comes first.
    QTest::newRow("KDE at 3, Xft.dpi 192") << QByteArray("KDE") << 2.0 << 3.0 << true << native;
    QTest::newRow("GNOME's own Xft.dpi is its business") << QByteArray("GNOME") << 1.0 << 2.0 << true << x11;
    // On GNOME the X scale plays no part, as the row before shows. A fraction, 1.5, with Qt
    // drawing fractions puts Wayland first.
    QTest::newRow("GNOME at 1.5, Qt draws fractions") << QByteArray("GNOME") << 2.0 << 1.5 << true << native;
    // The same 1.5 with Qt rounding up keeps Xwayland first.
    QTest::newRow("GNOME at 1.5, Qt rounds up") << QByteArray("GNOME") << 1.0 << 1.5 << false << x11;
    QTest::newRow("GNOME at 1") << QByteArray("ubuntu:GNOME") << 1.0 << 1.0 << true << x11;
    // sway gets Wayland first whatever the scales, and its Wayland scale is never asked for.
    QTest::newRow("sway is left to Qt's own order") << QByteArray("sway") << 1.0 << 1.5 << true << native;
}

void tst_startup::scales()
{
    QFETCH(QByteArray, desktop);
    QFETCH(double, xScale);
    QFETCH(double, waylandScale);
    QFETCH(bool, drawsFractions);
    QFETCH(QString, platforms);

    bool asked = false;
    const Probes probes{
        [](const QByteArray &) { return Probe{Answer::Answers, {}, {}}; },
        [](const QByteArray &) { return Probe{Answer::Answers, {}, {}}; },
        [](const QString &) { return true; },
        [] { return 1024; },
        [xScale](const QByteArray &display) { return display == ":1" ? xScale : 0.0; },
        [&asked, waylandScale](const QByteArray &socket) {
            // Records that the Wayland scale look ran, for the check at the end.
            asked = true;
            // Only the full path under the runtime folder gets the scale. A look given the bare
            // name would read 0.0, and the rows expecting Wayland first would fail.
            return socket == "/run/user/1000/wayland-0" ? waylandScale : 0.0;
        },
        [](const QByteArray &) { return 1; },
        drawsFractions,
    };
    // The environment: X on ":1", Wayland on "wayland-0", runtime "/run/user/1000",
    // QT_QPA_PLATFORM unset, and the desktop from the row.
    const Plan plan = Chooser({":1", "wayland-0", "/run/user/1000", std::nullopt, {}, desktop}, probes).plan();
    QCOMPARE(plan.platforms.join(u';'), platforms);
    // Asked only where the answer could change the choice.
    QCOMPARE(asked, desktop == "KDE" || (desktop.contains("GNOME") && drawsFractions));
}

// qtSaid is what Qt printed when it failed, and cause is the line expected in its place. plugins
// is the plugin check's answer for every platform.
void tst_startup::causeAfterQtFailed_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<Answer>("x");
    QTest::addColumn<bool>("plugins");
    QTest::addColumn<QString>("qtSaid");
    QTest::addColumn<QString>("cause");

    QTest::newRow("X refused our cookie") << QByteArray("xcb") << Answer::Refused << true << QString()
        << QStringLiteral("the X display :1 refused the connection (No protocol specified); is XAUTHORITY set to this desktop's cookie?");
    QTest::newRow("no Wayland plugin") << QByteArray("wayland") << Answer::Answers << false << QString()
        << QStringLiteral("the Wayland display wayland-1 is there, but Qt's Wayland support is not installed: apt-get install qt6-wayland");
    QTest::newRow("no X plugin") << QByteArray("xcb") << Answer::Answers << false << QString()
        << QStringLiteral("the X display :1 is there, but Qt's X11 support is not installed: apt-get install qt6-qpa-plugins");
    QTest::newRow("no such platform") << QByteArray("nosuchplatform") << Answer::Answers << false << QString()
        << QStringLiteral("there is no window system \"nosuchplatform\" (QT_QPA_PLATFORM) in this Qt");
    // Only Qt's first line is kept; "\nmore" is dropped.
    QTest::newRow("eglfs, in Qt's words") << QByteArray("eglfs") << Answer::Answers << true
        << QStringLiteral("Could not find DRM device!\nmore")
        << QStringLiteral("cannot start on the window system \"eglfs\": Could not find DRM device!");
    QTest::newRow("X answered us, Qt failed all the same") << QByteArray("xcb") << Answer::Answers << true << QString()
        << QStringLiteral("cannot start on the window system \"xcb\": it gave no reason");
    // The display answered and the plugin is there: reinstalling is no cure.
    QTest::newRow("X answered us, Qt advises reinstalling") << QByteArray("xcb") << Answer::Answers << true
        << QStringLiteral("This application failed to start because no Qt platform plugin could be initialized. "
                          "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: xcb.")
        << QStringLiteral("cannot start on the window system \"xcb\": This application failed to start because no "
                          "Qt platform plugin could be initialized.");
}

void tst_startup::causeAfterQtFailed()
{
    QFETCH(QByteArray, platform);
    QFETCH(Answer, x);
    QFETCH(bool, plugins);
    QFETCH(QString, qtSaid);
    QFETCH(QString, cause);

    // Both displays are set; platform names what Qt failed on.
    const Environment env{":1", "wayland-1", "/run/user/1000", platform, {}, {}};
    // The scale looks are left empty, since cause needs none of them.
    Chooser chooser(env, {
        [x](const QByteArray &) { return Probe{x, QStringLiteral("No protocol specified"), {}}; },
        [](const QByteArray &) { return Probe{Answer::Answers, {}, {}}; },
        [plugins](const QString &) { return plugins; },
        [] { return 1024; },
        {},
        {},
        {},
    });
    // cause is called here with no plan() before it.
    QCOMPARE(chooser.cause(QString::fromLatin1(platform), qtSaid), cause);
}

// An empty reply makes the fake write nothing and hang up, which the look must report as Closed.
void tst_startup::realLooks_data()
{
    QTest::addColumn<bool>("x");
    QTest::addColumn<QByteArray>("reply"); // empty: hangs up
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("detail");

    // xReply(1) is a greeting with no reason attached.
    QTest::newRow("X greets") << true << xReply(1) << Answer::Answers << QString();
    QTest::newRow("X wants a cookie") << true << xReply(0, "No protocol specified")
                                      << Answer::Refused << QStringLiteral("No protocol specified");
    QTest::newRow("X hangs up") << true << QByteArray() << Answer::Closed << QString();
    // The sync's callback is done.
    QTest::newRow("Wayland answers") << false << wlEvent(2, 0, wlWord(0)) << Answer::Answers << QString();
    QTest::newRow("Wayland hangs up") << false << QByteArray() << Answer::Closed << QString();
}

// The looks speak the protocols to sockets made here, as a server would:
// X on the abstract socket of a display number nobody uses, Wayland on a
// path.
void tst_startup::realLooks()
{
    QFETCH(bool, x);
    QFETCH(QByteArray, reply);
    QFETCH(Answer, answer);
    QFETCH(QString, detail);

    QTemporaryDir dir;
    // The display number is 7000 + pid % 1000, so runs in different processes mostly pick
    // different names; pid 12345 gives ":7345". Other tests here use other thousands.
    const QByteArray number = QByteArray::number(7000 + ::getpid() % 1000);
    // One round per connection: 12 bytes are read, the reply is written, and the socket closes.
    const auto serve = [reply](int client) {
        readSome(client, 12); // an X set-up without a cookie, or a Wayland sync
        writeBytes(client, reply);
    };
    // X gets the abstract name "/tmp/.X11-unix/X" + number, which the look reaches from ":" +
    // number. Wayland gets a file in the temporary folder, handed to the look as a full path.
    const FakeDisplay display(x ? "/tmp/.X11-unix/X" + number : QFile::encodeName(dir.filePath(QStringLiteral("w"))),
                              x, serve);
    // Each look gets 5 s; a look only reaches that deadline if it waits for bytes the fake never
    // sends.
    const Probes probes = Probes::real(5s);
    const Probe probe = x ? probes.x(":" + number) : probes.wayland(display.path());
    QCOMPARE(probe.answer, answer);
    QCOMPARE(probe.detail, detail);
    // A greeted X connection is held until Qt has its own.
    QCOMPARE(bool(probe.held), x && answer == Answer::Answers);
}

// An X server resetting as its last client left hangs up on the look, and
// greets it a moment later.
void tst_startup::xServerResetting()
{
    // Its own thousand, 5000 + pid % 1000.
    const QByteArray number = QByteArray::number(5000 + ::getpid() % 1000);
    // Atomic because it is counted on the server thread and read on the test thread.
    std::atomic<int> connections = 0;
    const FakeDisplay display("/tmp/.X11-unix/X" + number, true, [&connections](int client) {
        readSome(client, 12);
        // The first connection is closed after its request with no reply, as by a server
        // resetting; the second is greeted.
        if (++connections > 1)
            writeBytes(client, xReply(1));
    });
    // A single call must answer Answers, so the look has to try again after the hang-up within its
    // deadline.
    QCOMPARE(Probes::real(5s).x(":" + number).answer, Answer::Answers);
    // Exactly two connections: one hang-up and one retry, and no more.
    QCOMPARE(connections, 2);
}

void tst_startup::realScales_data()
{
    QTest::addColumn<bool>("x");
    QTest::addColumn<QByteArray>("resources"); // X: the root's resources
    QTest::addColumn<QList<int>>("outputs");   // Wayland: the outputs' scales
    QTest::addColumn<QList<QSize>>("logical"); // and their logical sizes, where told
    QTest::addColumn<double>("scale");

    // 192 / 96 = 2.
    QTest::newRow("X, Xft.dpi 192") << true << QByteArray("Xft.dpi:\t192\n") << QList<int>() << QList<QSize>() << 2.0;
    // The line is found among others, and with a space rather than a tab after the colon: 144 / 96
    // = 1.5.
    QTest::newRow("X, Xft.dpi 144 among others")
        << true << QByteArray("Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi: 144\nXft.hinting:\t1\n") << QList<int>()
        << QList<QSize>() << 1.5;
    // Without Xft.dpi the scale is 1.
    QTest::newRow("X without Xft.dpi") << true << QByteArray("Xcursor.size:\t24\n") << QList<int>() << QList<QSize>() << 1.0;
    // Outputs at 1 and 2 give 2, the largest. With no output the look falls back to 1.
    QTest::newRow("Wayland, outputs at 1 and 2") << false << QByteArray() << QList<int>{1, 2} << QList<QSize>() << 2.0;
    QTest::newRow("Wayland, no output") << false << QByteArray() << QList<int>() << QList<QSize>() << 1.0;
    // 2880x1800 pixels shown as 1920x1200 is 1.5, which wl_output rounds up.
    QTest::newRow("Wayland at 1.5") << false << QByteArray() << QList<int>{2} << QList<QSize>{{1920, 1200}} << 1.5;
    // The expected 1.5 is 2880 / 1920, the mode's long side over the logical long side. Pairing
    // width with width would give 2880 / 1200 = 2.4.
    QTest::newRow("Wayland at 1.5, the screen turned")
        << false << QByteArray() << QList<int>{2} << QList<QSize>{{1200, 1920}} << 1.5;
    // 2880 / 2880 = 1 and 2880 / 2304 = 1.25. The larger is expected, and it comes from the
    // logical size, not from the integer scale 2.
    QTest::newRow("Wayland at 1 and 1.25")
        << false << QByteArray() << QList<int>{1, 2} << QList<QSize>{{2880, 1800}, {2304, 1440}} << 1.25;
}

// The scale looks read what a real server sends; their fakes answer only
// requests that are right, so a wrong one shows as the fallback 1.
void tst_startup::realScales()
{
    QFETCH(bool, x);
    QFETCH(QByteArray, resources);
    QFETCH(QList<int>, outputs);
    QFETCH(QList<QSize>, logical);
    QFETCH(double, scale);

    QTemporaryDir dir;
    // Same thousand as realWindowScale. The two run one after the other, and each FakeDisplay is
    // gone when its test ends.
    const QByteArray number = QByteArray::number(9000 + ::getpid() % 1000);
    const FakeDisplay display(x ? "/tmp/.X11-unix/X" + number : QFile::encodeName(dir.filePath(QStringLiteral("w"))), x,
                              [x, resources, outputs, logical](int client) {
                                  if (x)
                                      serveResources(client, resources);
                                  else
                                      serveOutputs(client, outputs, logical);
                              });
    const Probes probes = Probes::real(5s);
    // Compared as exact doubles; every expected value here is exact in binary.
    QCOMPARE(x ? probes.xScale(":" + number) : probes.waylandScale(display.path()), scale);
}

// Xfce's window scaling, which Qt does not read, becomes Qt's scale factor
// on X11 alone, unless the user set one.
void tst_startup::windowScale_data()
{
    // windowScale is what the settings look gives for ":1", with 0 for the row without a daemon.
    // factor is the plan's scaleFactor.
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<QByteArray>("platform"); // QT_QPA_PLATFORM, or "-"
    QTest::addColumn<bool>("qtScaleSet");
    QTest::addColumn<int>("windowScale");
    QTest::addColumn<int>("factor");

    // Only Xfce on X11, with no factor of the user's, takes the window scale; every other row
    // expects 1.
    QTest::newRow("Xfce, windows scaled 2x") << QByteArray("XFCE") << QByteArray("-") << false << 2 << 2;
    QTest::newRow("Xfce at 1x") << QByteArray("XFCE") << QByteArray("-") << false << 1 << 1;
    QTest::newRow("Xfce, no settings daemon") << QByteArray("XFCE") << QByteArray("-") << false << 0 << 1;
    QTest::newRow("Xfce, the user's own QT_SCALE_FACTOR") << QByteArray("XFCE") << QByteArray("-") << true << 2 << 1;
    QTest::newRow("Xfce, on Wayland by request") << QByteArray("XFCE") << QByteArray("wayland") << false << 2 << 1;
    QTest::newRow("GNOME puts its scale in Xft.dpi") << QByteArray("GNOME") << QByteArray("-") << false << 2 << 1;
    QTest::newRow("KDE's GTK settings too") << QByteArray("KDE") << QByteArray("xcb") << false << 2 << 1;
}

void tst_startup::windowScale()
{
    QFETCH(QByteArray, desktop);
    QFETCH(QByteArray, platform);
    QFETCH(bool, qtScaleSet);
    QFETCH(int, windowScale);
    QFETCH(int, factor);

    // No Wayland display and no platform unless the row asks for one; qtScaleSet fills the last
    // field.
    Environment env{":1", {}, "/run/user/1000", std::nullopt, {}, desktop, qtScaleSet};
    if (platform != "-") {
        env.qpaPlatform = platform;
        // A row that names a platform also gets a Wayland display, so "wayland" can actually be
        // chosen.
        env.waylandDisplay = "wayland-0";
    }
    const Probes probes{
        [](const QByteArray &) { return Probe{Answer::Answers, {}, {}}; },
        [](const QByteArray &) { return Probe{Answer::Answers, {}, {}}; },
        [](const QString &) { return true; },
        [] { return 1024; },
        [](const QByteArray &) { return 1.0; },
        [](const QByteArray &) { return 1; },
        [windowScale](const QByteArray &display) { return display == ":1" ? windowScale : -1; },
    };
    QCOMPARE(Chooser(env, probes).plan().scaleFactor, factor);
}

// The look reads the settings a real daemon keeps, in either byte order,
// past strings and colours; the fake answers only the right requests.
void tst_startup::realWindowScale_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("scale");

    // A string and a colour come before the window scale, so the reader must skip their values to
    // reach it.
    const QList<XSetting> xfce{{XSetting::String, "Net/ThemeName", 0, "Greybird"},
                               {XSetting::Integer, "Xft/DPI", 96 * 1024, {}},
                               {XSetting::Colour, "Gtk/ColorScheme", 0, {}},
                               {XSetting::String, "Gtk/FontName", 0, "Sans 10"},
                               {XSetting::Integer, "Gdk/WindowScalingFactor", 2, {}}};
    // The same settings in both byte orders must give the same 2.
    QTest::newRow("Xfce at 2x, least significant first") << xsettings(false, xfce) << 2;
    QTest::newRow("Xfce at 2x, most significant first") << xsettings(true, xfce) << 2;
    // Only the first four settings, without Gdk/WindowScalingFactor, so the result is 1.
    QTest::newRow("no window scale") << xsettings(false, xfce.mid(0, 4)) << 1;
    // chopped(6) removes the last setting's 4-byte value and 2 bytes of its serial; a setting cut
    // short must give 1.
    QTest::newRow("cut short") << xsettings(false, xfce).chopped(6) << 1;
    // Type 7 is written with no value after its serial. The expected 1 shows the window scale
    // after it is not taken.
    QTest::newRow("an unknown type") << xsettings(false, {{XSetting::Type(7), "Odd/Thing", 0, {}}, xfce.last()}) << 1;
}

void tst_startup::realWindowScale()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, scale);

    const QByteArray number = QByteArray::number(9000 + ::getpid() % 1000);
    const FakeDisplay display("/tmp/.X11-unix/X" + number, true,
                              [settings](int client) { serveXSettings(client, settings); });
    QCOMPARE(Probes::real(5s).windowScale(":" + number), scale);
}

// One setting of a daemon's XSETTINGS, past the others, in either order.
void tst_startup::xsettingRead_data()
{
    // value is what Desktop::xsetting must return: a string as QByteArray, an integer as qint32,
    // and an empty QVariant for a colour or a missing name.
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");

    for (const bool big : {false, true}) {
        const char *order = big ? "most significant first" : "least significant first";
        QTest::addRow("a string, %s", order) << big << QByteArray("Net/ThemeName") << QVariant(QByteArray("Greybird-dark"));
        // -1 checks that the integer is read as signed.
        QTest::addRow("an integer, %s", order) << big << QByteArray("Xft/DPI") << QVariant(qint32(-1));
        QTest::addRow("a colour, %s", order) << big << QByteArray("Gtk/ColorScheme") << QVariant();
        QTest::addRow("not there, %s", order) << big << QByteArray("Net/IconThemeName") << QVariant();
    }
}

void tst_startup::xsettingRead()
{
    QFETCH(bool, bigEndian);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);

    // The window scale and a colour come first, so every read has to skip past them.
    const QByteArray settings = xsettings(bigEndian, {{XSetting::Integer, "Gdk/WindowScalingFactor", 2, {}},
                                                      {XSetting::Colour, "Gtk/ColorScheme", 0, {}},
                                                      {XSetting::String, "Net/ThemeName", 0, "Greybird-dark"},
                                                      {XSetting::Integer, "Xft/DPI", -1, {}}});
    QCOMPARE(Desktop::xsetting(settings, name), value);
    // A string that claims more than there is gives nothing.
    QCOMPARE(Desktop::xsetting(settings.left(settings.indexOf("Greybird") + 4), "Net/ThemeName"), QVariant());
}

// A socket that takes connections and never reads them, and one whose
// queue is full: the look gives up at its deadline.
void tst_startup::looksKeepTheirDeadline()
{
    QTemporaryDir dir;
    // 300 ms keeps the three waits below short.
    const Probes probes = Probes::real(300ms);
    const FakeDisplay silent(QFile::encodeName(dir.filePath(QStringLiteral("silent"))), false, nullptr);
    QCOMPARE(probes.wayland(silent.path()).answer, Answer::NoAnswer);
    const QByteArray number = QByteArray::number(8000 + ::getpid() % 1000);
    const FakeDisplay silentX("/tmp/.X11-unix/X" + number, true, nullptr);
    QCOMPARE(probes.x(":" + number).answer, Answer::NoAnswer);

    // A backlog of 0, so the queue is full after only a few connections.
    const FakeDisplay full(QFile::encodeName(dir.filePath(QStringLiteral("full"))), false, nullptr, 0);
    std::vector<int> waiting;
    // Non-blocking connects continue until one fails, at most 64. The failing descriptor is kept
    // too, so every one is closed below.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zero-filled address supplies the path's terminator, and the whole sizeof address is
        // passed as its length.
        std::memcpy(address.sun_path, full.path().constData(), size_t(full.path().size()));
        waiting.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            break; // the queue is full
    }
    // With the queue full, the look's own connect cannot complete; it must still give up by its
    // deadline and say NoAnswer, not NotThere.
    QCOMPARE(probes.wayland(full.path()).answer, Answer::NoAnswer);
    // The queued sockets are closed only after the look, so the queue stays full while it runs.
    for (int fd : waiting)
        ::close(fd);
    // A path with no socket must answer NotThere, kept apart from a socket that never answers.
    QCOMPARE(probes.wayland(QFile::encodeName(dir.filePath(QStringLiteral("none")))).answer, Answer::NotThere);
}

// A live X server and a frozen compositor: the looks at both displays, the
// scales' on KDE and the one after Qt ended all come out of one budget,
// where each used to wait its own, and the frozen one does not use up the
// X server's share.
void tst_startup::theStartKeepsOneBudget_data()
{
    // KDE makes the chooser ask for scales as well; sway puts Wayland first, so the frozen
    // compositor is looked at before X.
    QTest::addColumn<QByteArray>("desktop");
    QTest::newRow("KDE, where the scales count") << QByteArray("KDE");
    QTest::newRow("a desktop that puts Wayland first") << QByteArray("sway");
}

void tst_startup::theStartKeepsOneBudget()
{
    QFETCH(QByteArray, desktop);
    QTemporaryDir dir;
    // A socket named wayland-0 in the temporary runtime folder that takes connections and never
    // answers.
    const FakeDisplay frozen(QFile::encodeName(dir.filePath(QStringLiteral("wayland-0"))), false, nullptr);
    const QByteArray number = QByteArray::number(6000 + ::getpid() % 1000);
    // serveSetup greets each connection as an X server that accepts the client.
    const FakeDisplay x("/tmp/.X11-unix/X" + number, true, serveSetup);
    QElapsedTimer timer;
    timer.start();
    // One budget of 1 s, shared by every look that plan and causeAfterExit make on this chooser.
    Chooser chooser({":" + number, "wayland-0", QFile::encodeName(dir.path()), std::nullopt, "wayland", desktop},
                    Probes::real(1s));
    // The frozen Wayland is dropped and xcb alone is chosen.
    QCOMPARE(chooser.plan().platforms, QStringList{QStringLiteral("xcb")});
    QCOMPARE(chooser.causeAfterExit(QStringLiteral("xcb")),
             QStringLiteral("the window system \"xcb\" ended the program while it was starting; "
                            "the lines above are its own words"));
    // 1500 ms is the 1 s budget plus 500 ms of slack; a second full second spent at the frozen
    // socket would go past it.
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
}

// Paths are bytes: a live compositor under a folder whose name is not UTF-8
// is still found.
void tst_startup::runtimeFolderNotUtf8()
{
    QTemporaryDir dir;
    // \xe9 alone is not valid UTF-8, so the folder's name survives only if it is handled as bytes.
    const QByteArray runtime = QFile::encodeName(dir.path()) + "/caf\xe9";
    // The test stops here if the folder cannot be made.
    QVERIFY(::mkdir(runtime.constData(), 0700) == 0);
    // Answers any 12 bytes with done on object 2, the sync's callback, as in realLooks.
    const FakeDisplay compositor(runtime + "/wayland-5", false, [](int client) {
        readSome(client, 12);
        writeBytes(client, wlEvent(2, 0, wlWord(0)));
    });
    // With no X display, wayland is the only candidate, and it must be found under the odd folder.
    Chooser chooser({{}, "wayland-5", runtime, std::nullopt, {}, {}}, Probes::real(5s));
    QCOMPARE(chooser.plan().platforms, QStringList{QStringLiteral("wayland")});
}

// end chooses how the child's start ends. exitCode is the exit status, or minus the signal number
// when a signal ended it.
void tst_startup::heldLines_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<Answer>("afterwards"); // what the display answers at the end
    QTest::addColumn<QString>("end");       // how the start ends
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");      // or -signal

    const QByteArray noise = "a library's own line\n";
    // A start that finishes lets the held line through exactly as written.
    QTest::newRow("started: the lines come out unchanged")
        << QStringLiteral("xcb") << Answer::Answers << QStringLiteral("done") << noise << 0;
    // qFatal gives a single line with the cause and exit status 1, and the library's line is not
    // shown, unlike in the rows after it.
    QTest::newRow("Qt gave up: one line instead")
        << QStringLiteral("eglfs") << Answer::Answers << QStringLiteral("qFatal")
        << QByteArray("vexlor: cannot start on the window system \"eglfs\": Could not find DRM device!\n") << 1;
    // afterwards is what the X look answers when asked after the exit. NotThere brings the
    // not-there line with its note that the display went away.
    QTest::newRow("exit() in a library, X gone meanwhile")
        << QStringLiteral("xcb") << Answer::NotThere << QStringLiteral("exit")
        << noise + "vexlor: cannot open the X display :1; is the desktop running? " + advice.toUtf8()
               + " (it went away while Vexlor was starting)\n"
        << 1;
    QTest::newRow("exit() in a library, display still there")
        << QStringLiteral("xcb") << Answer::Answers << QStringLiteral("exit")
        << noise + "vexlor: the window system \"xcb\" ended the program while it was starting; the lines above are its own words\n"
        << 1;
    // Signal numbers are printed with two digits: 05 and 06.
    QTest::newRow("GLib's breakpoint")
        << QStringLiteral("xcb") << Answer::Answers << QStringLiteral("SIGTRAP")
        << noise + "vexlor: stopped by signal 05 while starting; the lines above say why\n" << -SIGTRAP;
    QTest::newRow("abort")
        << QStringLiteral("xcb") << Answer::Answers << QStringLiteral("SIGABRT")
        << noise + "vexlor: stopped by signal 06 while starting; the lines above say why\n" << -SIGABRT;
}

void tst_startup::heldLines()
{
    QFETCH(QString, platform);
    QFETCH(Answer, afterwards);
    QFETCH(QString, end);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    // Every case runs in a child, because each way of ending ends its process.
    const Child child = inChild([&] {
        // The test runner's own crash handlers would speak first.
        std::signal(SIGTRAP, SIG_DFL);
        std::signal(SIGABRT, SIG_DFL);
        // X on ":1" with QT_QPA_PLATFORM from the row. The X look answers afterwards, and the
        // Wayland look gives a default Probe.
        Chooser chooser({":1", {}, {}, platform.toLatin1(), {}, {}},
                        {[afterwards](const QByteArray &) { return Probe{afterwards, {}, {}}; },
                         [](const QByteArray &) { return Probe{}; },
                         [](const QString &) { return true; }, [] { return 1024; }, {}, {}, {}});
        // The Watch exists before any line is written, so the library's line passes through it.
        Watch watch(chooser, platform);
        // Written straight to stderr, past Qt's logging, as a library would.
        std::fputs("a library's own line\n", stderr);
        if (end == u"done") {
            // After done the body returns, and inChild's _Exit(0) gives status 0.
            watch.done();
        } else if (end == u"qFatal") {
            qFatal("Could not find DRM device!");
        } else if (end == u"exit") {
            std::exit(1);
        } else {
            std::raise(end == u"SIGTRAP" ? SIGTRAP : SIGABRT);
        }
    });
    // Compared byte for byte, so line order and line ends both matter.
    QCOMPARE(child.err, err);
    // A non-negative code expects a normal exit; a negative one expects death by that signal.
    if (exitCode >= 0) {
        QVERIFY(WIFEXITED(child.status));
        QCOMPARE(WEXITSTATUS(child.status), exitCode);
    } else {
        QVERIFY(WIFSIGNALED(child.status));
        QCOMPARE(WTERMSIG(child.status), -exitCode);
    }
}

// Started with stderr closed: the held lines must not take its place and
// stay in memory for the whole session.
void tst_startup::closedStderrStaysClosedToOthers()
{
    const Child child = inChild([] {
        ::close(STDERR_FILENO);
        // Called after fd 2 was closed and before any Watch. By the check below, fd 2 must end up
        // pointing at /dev/null.
        keepStandardStreams();
        Chooser chooser({":1", {}, {}, {}, {}, {}},
                        {[](const QByteArray &) { return Probe{}; }, [](const QByteArray &) { return Probe{}; },
                         [](const QString &) { return true; }, [] { return 1024; }, {}, {}, {}});
        {
            // Scoped so the Watch is destroyed before fd 2 is examined.
            Watch watch(chooser, QStringLiteral("xcb"));
        }
        // One byte short, so readlink's result stays zero-terminated.
        char target[64] = {};
        const bool null = ::readlink("/proc/self/fd/2", target, sizeof target - 1) > 0
                          && QByteArray(target) == "/dev/null";
        // 3 means fd 2 is not /dev/null, and that includes readlink failing because fd 2 is
        // closed.
        std::_Exit(null ? 0 : 3);
    });
    QVERIFY(WIFEXITED(child.status));
    QCOMPARE(WEXITSTATUS(child.status), 0);
}

// A QCoreApplication only; these tests open no window.
QTEST_GUILESS_MAIN(tst_startup)
#include "tst_startup.moc"
