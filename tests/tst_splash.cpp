#include "Artwork.h"
#include "Form1.h"
#include "PictureBox.h"
#include "TextFit.h"
#include "Windows.h"
#include "frmAbout.h"
#include "frmSplash.h"

#include <QAccessible>
#include <QScreen>

class TestSplash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void window();
    void fonts();
    void picturesStayCrisp();
    void closes_data();
    void closes();
    void unlockAgainBringsItForward();
    void focusForScreenReaders();
    void ownerTakesOwnedWindows_data();
    void ownerTakesOwnedWindows();

private:
    QPointer<Form1> main;
    QPointer<frmAbout> about;
    QPointer<frmSplash> splash;
};

void TestSplash::init()
{
    main = Toolkit::Show<Form1>(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(main));
    about = openAbout<frmAbout>(main.data());
    QVERIFY(about);
    findEgg(about);
    splash = unlock<frmSplash>(about);
    QVERIFY2(splash, "Unlock opened no active splash");
}

void TestSplash::cleanup()
{
    if (main)
        Toolkit::Unload(main);
    QTRY_VERIFY(!main && !about && !splash);
    QVERIFY2(loadedForms().isEmpty(), "a window outlived its test");
}

void TestSplash::layout_data()
{
    DesktopTextSize::rows();
}

void TestSplash::layout()
{
    QFETCH(double, points);

    cleanup(); // the windows open again, at the desktop's text size
    const DesktopTextSize text(points);
    init();
    QCOMPARE(splash->size(), QSize(text.px(7380), text.px(4245)));
    // Inside Frame1; the labels size themselves to their text.
    const QStringList problems = layoutProblems(splash, {
        {"Frame1", {120, 0, 7200, 4170}},
        {"lblCompanyProduct", {4440, 720, 1560, 435}, true},
        {"lblProductName", {3840, 1320, 2820, 765}, true},
        {"imgLogo", {120, 795, 2175, 2385}},
        {"Label1", {4920, 240, 735, 255}},
    }, text.scale());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    for (const char *name : {"lblCompanyProduct", "lblProductName", "imgLogo", "Label1"})
        QCOMPARE(splash->findChild<QWidget *>(QLatin1StringView(name))->parentWidget()->objectName(),
                 QStringLiteral("Frame1"));
}

void TestSplash::window()
{
    QCOMPARE(splash->size(), QSize(492, 283));
    // Centred, to a pixel: at scale 2 the platform rounds half device pixels.
    const QPoint off = splash->geometry().center() - splash->screen()->geometry().center();
    QVERIFY2(off.manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2 off centre").arg(off.x()).arg(off.y())));
    QCOMPARE(splash->parentWidget(), about.data());
    const Qt::WindowFlags flags = splash->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::CustomizeWindowHint); // no title bar, no close box
    QVERIFY(!(flags & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)));
    QCOMPARE(splash->findChild<QWidget *>(QStringLiteral("imgLogo"))->accessibleName(),
             QStringLiteral("Vexlor logo"));
}

void TestSplash::fonts()
{
    // Arial comes from a metric-compatible family, at 96-dpi pixel sizes.
    auto font = [this](const char *name) {
        return splash->findChild<QLabel *>(QLatin1StringView(name))->font();
    };
    QCOMPARE(QFontInfo(font("lblCompanyProduct")).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(font("lblProductName")).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(font("lblCompanyProduct").pixelSize(), 24); // 18 pt
    QCOMPARE(font("lblProductName").pixelSize(), 43);    // 32.25 pt
    QVERIFY(font("lblCompanyProduct").bold() && font("lblProductName").bold());
    QVERIFY(!font("Label1").bold());
}

// Nearest-neighbour scaling only repeats pixels; smoothing would blend new colours.
static QSet<QRgb> colours(const QImage &image)
{
    QSet<QRgb> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            found.insert(image.pixel(x, y));
    return found;
}

void TestSplash::picturesStayCrisp()
{
    const qreal scale = splash->devicePixelRatio();
    QWidget *logo = splash->findChild<QWidget *>(QStringLiteral("imgLogo"));
    const QImage logoShot = logo->grab().toImage();
    QCOMPARE(logoShot.size(), logo->size() * scale);
    QVERIFY(colours(splashLogo().toImage()).contains(colours(logoShot)));

    auto *icon = about->findChild<Toolkit::PictureBox *>(QStringLiteral("picIcon"));
    const QImage iconShot = icon->grab(icon->contentsRect()).toImage();
    QCOMPARE(iconShot.size(), QSize(32, 32) * scale);
    // Each device pixel repeats its source pixel wherever the icon is opaque.
    const QImage source = appPicture().toImage();
    for (int y = 0; y < iconShot.height(); ++y) {
        for (int x = 0; x < iconShot.width(); ++x) {
            const QRgb expected = source.pixel(int(x / scale), int(y / scale));
            if (qAlpha(expected) == 255 && iconShot.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("icon pixel %1,%2 is blurred").arg(x).arg(y)));
        }
    }
}

void TestSplash::closes_data()
{
    QTest::addColumn<int>("key");       // 0: a click instead
    QTest::addColumn<QString>("target"); // what is clicked: a control, or the window's margin
    QTest::addColumn<bool>("closes");

    const QList<std::pair<const char *, Qt::Key>> characterKeys = {
        {"a letter", Qt::Key_A}, {"a digit", Qt::Key_5},   {"space", Qt::Key_Space},
        {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape}, {"Backspace", Qt::Key_Backspace},
    };
    for (const auto &[name, key] : characterKeys)
        QTest::newRow(name) << int(key) << QString() << true;
    const QList<std::pair<const char *, Qt::Key>> silentKeys = {
        {"Shift alone", Qt::Key_Shift}, {"an arrow", Qt::Key_Left}, {"a function key", Qt::Key_F5},
    };
    for (const auto &[name, key] : silentKeys)
        QTest::newRow(name) << int(key) << QString() << false;

    QTest::newRow("click on the margin") << 0 << QStringLiteral("margin") << true;
    QTest::newRow("click on the frame") << 0 << QStringLiteral("Frame1") << true;
    for (const char *name : {"Label1", "lblCompanyProduct", "lblProductName", "imgLogo"})
        QTest::newRow(qPrintable(QStringLiteral("click on ") + QLatin1StringView(name)))
            << 0 << QString::fromLatin1(name) << false;
}

void TestSplash::closes()
{
    QFETCH(int, key);
    QFETCH(QString, target);
    QFETCH(bool, closes);

    // Through the window, at the place: what is hit there decides.
    if (key) {
        QTest::keyClick(splash->windowHandle(), Qt::Key(key));
    } else if (target == u"margin") {
        clickAt(splash, QPoint(4, 140));
    } else {
        auto *control = splash->findChild<QWidget *>(target);
        // The frame's own surface, clear of its controls.
        clickOn(control, false, target == u"Frame1" ? QPoint(60, 20) : control->rect().center());
    }

    QCOMPARE(unloaded(splash), closes);
    QVERIFY(!unloaded(about)); // the splash closes alone
}

// Screen readers and magnifiers follow the focus: with no control of its
// own to take it, the splash holds it while it is up, and Unlock has it
// back once the splash closes.
void TestSplash::focusForScreenReaders()
{
    QCOMPARE(QApplication::focusWidget(), splash.data());
    QVERIFY(QAccessible::queryAccessibleInterface(splash)->state().focused);
    QTest::keyClick(splash->windowHandle(), Qt::Key_A);
    QVERIFY(unloaded(splash));
    QTRY_COMPARE(QApplication::focusWidget(), button(about, "Command1"));
}

void TestSplash::unlockAgainBringsItForward()
{
    // The user goes back to About, which then is the active window.
    about->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), about.data());
    QCOMPARE(unlock<frmSplash>(about), splash.data()); // the same one
    QCOMPARE(loadedCount<frmSplash>(), 1);
    QTRY_COMPARE(QApplication::activeWindow(), splash.data()); // in front again
}

void TestSplash::ownerTakesOwnedWindows_data()
{
    QTest::addColumn<QString>("closed");

    QTest::newRow("About closes its splash") << QStringLiteral("about");
    QTest::newRow("main window closes everything") << QStringLiteral("main");
}

void TestSplash::ownerTakesOwnedWindows()
{
    QFETCH(QString, closed);

    if (closed == u"about") {
        QTest::keyClick(about->windowHandle(), Qt::Key_Escape);
        QVERIFY(unloaded(about) && unloaded(splash));
        QVERIFY(!unloaded(main));
        QTRY_VERIFY(!about && !splash);
    } else {
        main->close(); // the close box
        QVERIFY(unloaded(main) && unloaded(about) && unloaded(splash));
        QTRY_VERIFY(!main && !about && !splash);
    }
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
