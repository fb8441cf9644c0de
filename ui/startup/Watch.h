#pragma once

#include "Chooser.h"

#include <QtGlobal>

namespace Startup {

// Opens /dev/null on any of stdin, stdout and stderr that is closed, so
// that no later file lands there and receives the libraries' messages.
void keepStandardStreams();

// Watches the window system start. What the libraries write to stderr
// meanwhile is held: on success it is written out unchanged, on a failure
// Qt reports it is replaced by the one line that names the cause. Every
// other way the start can end (exit() inside a library, a fatal signal)
// writes the held lines out after all, with a line of ours.
class Watch
{
public:
    Watch(Chooser &chooser, const QString &platform);
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // The platform Qt settled on.
    void setPlatform(const QString &platform) { platform_ = platform; }
    // The held lines give way to the one line; exit code 1.
    [[noreturn]] void fail(const QString &cause);
    // The start went well: the held lines are written out.
    void done();

private:
    static void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static void onExit();

    Chooser &chooser_;
    QString platform_;
    QtMessageHandler qtHandler_ = nullptr;
};

} // namespace Startup
