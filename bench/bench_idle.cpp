// Processor time Vexlor uses at rest: the main window with a long text in
// one box and the focus in it, nobody touching anything. For the input, the
// text is pasted as one line, as a user leaves it before pressing Enter;
// for the output, it is that text's translation, reached with Enter.
// Prints the share of one core over the measured span.
//   bench_idle SECONDS SIZE...
// Exits 1 when the window never came up, so a smoke run can fail.

#include "Form1.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <cstdio>
#include <cstdlib>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The share of a core used over that many seconds of a plain event loop
// (QTest::qWait polls, and would be measured too).
double restingShare(int seconds)
{
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop rest;
    QTimer::singleShot(seconds * 1000, &rest, &QEventLoop::quit);
    rest.exec();
    return (cpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: bench_idle SECONDS SIZE...\n", stderr);
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    for (int arg = 2; arg < argc; ++arg) {
        const qsizetype size = std::atoll(argv[arg]);
        QString text;
        while (text.size() < size)
            text += QStringLiteral("Hello, World? ");
        text.truncate(size);

        for (const bool output : {false, true}) {
            auto *form = Toolkit::Show<Form1>(nullptr);
            if (!QTest::qWaitForWindowActive(form)) {
                std::fputs("error: the main window never became active\n", stderr);
                return 1;
            }
            QWidget *txtMulti = form->findChild<QWidget *>(QStringLiteral("txtMulti"));
            QApplication::clipboard()->setText(text);
            QTest::keyClick(txtMulti, Qt::Key_V, Qt::ControlModifier);
            if (output)
                QTest::keyClick(txtMulti, Qt::Key_Return); // the focus goes to the output
            QTest::qWait(1000); // let the paste and its first paints settle

            std::printf("%-6s %8lld characters: %.1f %% of a core at rest\n",
                        output ? "output" : "input",
                        static_cast<long long>(size), restingShare(seconds) * 100.0);
            std::fflush(stdout);
            Toolkit::Unload(form);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    return 0;
}
