#include "Artwork.h"
#include "Form1.h"
#include "PictureBox.h"
#include "TextFit.h"
#include "Windows.h"
#include "frmAbout.h"
#include "frmSplash.h"

#include <QScreen>

class TestSplash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void design_data();
    void design();
    void window();
    void fonts();
    void picturesStayCrisp();
    void closes_data();
    void closes();
    void unlockAgainBringsItForward();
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
    QTest::mouseClick(button(main, "Command2"), Qt::LeftButton);
    about = loaded<frmAbout>();
    QVERIFY(about);
    QTest::mouseDClick(about->findChild<QWidget *>(QStringLiteral("picIcon")), Qt::LeftButton);
    QTest::mouseClick(button(about, "Command1"), Qt::LeftButton);
    splash = loaded<frmSplash>();
    QVERIFY2(splash, "Unlock opened no splash");
    QVERIFY(QTest::qWaitForWindowActive(splash));
}

void TestSplash::cleanup()
{
    if (main)
        Toolkit::Unload(main);
    QTRY_VERIFY(!main && !about && !splash);
    QVERIFY2(loadedForms().isEmpty(), "a window outlived its test");
}

void TestSplash::design_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // pixels at 96 dpi, within the frame

    QTest::newRow("Frame1") << QStringLiteral("Frame1") << QRect(8, 0, 480, 278);
    QTest::newRow("imgLogo") << QStringLiteral("imgLogo") << QRect(8, 53, 145, 159);
    // Auto-sized labels keep their corner and take their text's size.
    QTest::newRow("lblCompanyProduct") << QStringLiteral("lblCompanyProduct") << QRect(296, 48, 0, 0);
    QTest::newRow("lblProductName") << QStringLiteral("lblProductName") << QRect(256, 88, 0, 0);
    QTest::newRow("Label1") << QStringLiteral("Label1") << QRect(328, 16, 49, 17);
}

void TestSplash::design()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    auto *control = splash->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name + QStringLiteral(" missing")));
    QCOMPARE(control->pos(), geometry.topLeft());
    if (geometry.isEmpty())
        QCOMPARE(control->size(), control->sizeHint());
    else
        QCOMPARE(control->size(), geometry.size());
    if (name != u"Frame1")
        QCOMPARE(control->parentWidget()->objectName(), QStringLiteral("Frame1"));
}

void TestSplash::window()
{
    QCOMPARE(splash->size(), QSize(492, 283));
    QCOMPARE(splash->geometry().center(), splash->screen()->geometry().center());
    QCOMPARE(splash->parentWidget(), about.data());
    const Qt::WindowFlags flags = splash->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::CustomizeWindowHint); // no title bar, no close box
    QVERIFY(!(flags & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)));
    const QStringList overflows = textOverflows(splash);
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(u'\n')));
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

    if (key) {
        QTest::keyClick(splash->windowHandle(), Qt::Key(key));
    } else if (target == u"margin") {
        QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(4, 140));
    } else {
        auto *control = splash->findChild<QWidget *>(target);
        // The frame's own surface, clear of its controls.
        const QPoint at = target == u"Frame1" ? QPoint(60, 20) : control->rect().center();
        QTest::mouseClick(control, Qt::LeftButton, {}, at);
    }

    QCOMPARE(unloaded(splash), closes);
    QVERIFY(!unloaded(about)); // the splash closes alone
}

void TestSplash::unlockAgainBringsItForward()
{
    about->activateWindow();
    QTest::mouseClick(button(about, "Command1"), Qt::LeftButton);
    QCOMPARE(loadedCount<frmSplash>(), 1);
    QCOMPARE(loaded<frmSplash>(), splash.data());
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
