// Resident memory over long use: the About window opened and closed again
// and again, as a user looking for the easter egg does. Prints the resident
// set after 10 and after 300 cycles.

#include "Form1.h"
#include "frmAbout.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

// Reads the VmRSS line of /proc/self/status, given in kB, and converts it to MiB: "VmRSS:   51200
// kB" becomes "51200 kB" after the label and blanks are cut, then 51200 / 1024 = 50.0. Returns 0
// when the file cannot be opened or has no such line.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A missing count means 300; a non-numeric one gives 0, so the loop is skipped and only the
    // final figure is real.
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 300;
    auto *main = Toolkit::Show<Form1>(nullptr);
    if (!QTest::qWaitForWindowExposed(main)) {
        std::fputs("error: the main window was never shown\n", stderr);
        return 1;
    }
    auto *hints = main->findChild<QPushButton *>(QStringLiteral("Command2"));

    double afterTen = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        // Each cycle checks that the click really loaded an About window, so a broken path fails
        // the run instead of measuring nothing.
        hints->click();
        auto *about = Toolkit::loaded<frmAbout>();
        if (!about || !QTest::qWaitForWindowExposed(about)) {
            std::fprintf(stderr, "error: About was not shown in cycle %d\n", cycle);
            return 1;
        }
        Toolkit::Unload(about);
        // Posted deletions are delivered here so the closed window is freed before memory is read;
        // otherwise each cycle's window would still count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // The baseline comes after 10 cycles so allocations made only by the first openings are
        // left out of the growth. With fewer than 10 cycles it stays 0, and the difference is the
        // whole resident set.
        if (cycle == 10)
            afterTen = residentMiB();
    }
    const double afterAll = residentMiB();
    std::printf("resident after 10 cycles %.1f MiB, after %d cycles %.1f MiB: %+.1f MiB\n",
                afterTen, cycles, afterAll, afterAll - afterTen);
    Toolkit::Unload(main);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
