// The start's looks at a real X server and a real Wayland compositor, the
// Xvfb and weston a journey started (looks_on_real_servers), which speak
// their protocols as the servers themselves do rather than as this
// project's fakes read them. The expected answers come from outside the
// looks: the root window's resources are written here with xprop, and the
// journey starts weston headless at scale 2.

#include "Probes.h"

#include <QProcess>
#include <QTest>

using namespace Startup;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

class tst_looks : public QObject
{
    Q_OBJECT

private slots:
    void xGreets();
    void xScale_data();
    void xScale();
    void waylandGreets();
    void waylandScale();
    void noServerThere();
};

namespace {

constexpr double westonScale = 2;

QByteArray display()
{
    return qgetenv("DISPLAY");
}

QByteArray waylandSocket()
{
    return qgetenv("XDG_RUNTIME_DIR") + '/' + qgetenv("WAYLAND_DISPLAY");
}

// The resources as xrdb or a desktop's settings daemon leaves them.
void setResources(const QByteArray &resources)
{
    QProcess xprop;
    if (resources.isEmpty())
        xprop.start(QStringLiteral("xprop"), QStringList{u"-root"_s, u"-remove"_s, u"RESOURCE_MANAGER"_s});
    else
        xprop.start(QStringLiteral("xprop"), {u"-root"_s, u"-f"_s, u"RESOURCE_MANAGER"_s, u"8s"_s, u"-set"_s,
                                              u"RESOURCE_MANAGER"_s, QString::fromLatin1(resources)});
    QVERIFY2(xprop.waitForFinished(10'000) && xprop.exitCode() == 0, xprop.readAllStandardError().constData());
}

} // namespace

void tst_looks::xGreets()
{
    QVERIFY2(!display().isEmpty(), "no DISPLAY: run by the looks_on_real_servers journey");
    const Probe probe = Probes::real(3s).x(display());
    QCOMPARE(probe.answer, Answer::Answers);
    QVERIFY(probe.held);
}

void tst_looks::xScale_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<double>("scale");

    QTest::newRow("Xft.dpi 192") << QByteArray("Xft.dpi:\t192") << 2.0;
    QTest::newRow("Xft.dpi 144 among others")
        << QByteArray("Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n") << 1.5;
    QTest::newRow("96 dpi") << QByteArray("Xft.dpi:\t96") << 1.0;
    QTest::newRow("no Xft.dpi") << QByteArray("Xcursor.size:\t24") << 1.0;
    QTest::newRow("no resources") << QByteArray() << 1.0;
}

void tst_looks::xScale()
{
    QFETCH(QByteArray, resources);
    QFETCH(double, scale);

    setResources(resources);
    QCOMPARE(Probes::real(3s).xScale(display()), scale);
}

void tst_looks::waylandGreets()
{
    QVERIFY2(!qgetenv("WAYLAND_DISPLAY").isEmpty(), "no WAYLAND_DISPLAY: run by the looks_on_real_servers journey");
    QCOMPARE(Probes::real(3s).wayland(waylandSocket()).answer, Answer::Answers);
}

void tst_looks::waylandScale()
{
    QCOMPARE(Probes::real(3s).waylandScale(waylandSocket()), westonScale);
}

// A display number and a socket nobody serves: Qt would find nothing there.
void tst_looks::noServerThere()
{
    const Probes probes = Probes::real(3s);
    QCOMPARE(probes.x(":" + QByteArray::number(6000 + ::getpid() % 1000)).answer, Answer::NotThere);
    QCOMPARE(probes.wayland(waylandSocket() + "-none").answer, Answer::NotThere);
}

QTEST_GUILESS_MAIN(tst_looks)
#include "tst_looks.moc"
