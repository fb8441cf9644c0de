// Processor time Vexlor uses at rest: the main window with a long
// translation in the output box and the focus in it, nobody touching
// anything. Prints the share of one core over the measured span.
//   bench_idle SECONDS SIZE...

#include "Form1.h"

#include <QApplication>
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
        auto *form = Toolkit::Show<Form1>(nullptr);
        if (!QTest::qWaitForWindowActive(form))
            std::fputs("warning: the window never became active\n", stderr);
        auto *txtDisplay = form->findChild<QLineEdit *>(QStringLiteral("txtDisplay"));
        QString text;
        while (text.size() < size)
            text += QStringLiteral("H\u00EB||\u00F8\u00B8 W\u00F8r|d\u00BF ");
        text.truncate(size);
        txtDisplay->setFocus();
        txtDisplay->insert(text);
        QTest::qWait(1000); // let the insert and its first paints settle

        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // A plain event loop: QTest::qWait polls, and would be measured too.
        QEventLoop rest;
        QTimer::singleShot(seconds * 1000, &rest, &QEventLoop::quit);
        rest.exec();
        const double share = (cpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
        std::printf("%lld characters: %.1f %% of a core at rest\n", static_cast<long long>(size),
                    share * 100.0);
        std::fflush(stdout);
        Toolkit::Unload(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}
