// Every text of the three windows readable on a light and on a dark colour
// scheme: measured on the rendered pixels, against the WCAG 4.5:1 minimum.
// And KDE's colour schemes read from kdeglobals as Plasma writes it.

#include "Appearance.h"
#include "Form1.h"
#include "Windows.h"
#include "frmAbout.h"
#include "frmSplash.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

double luminance(QRgb colour)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour))
           + 0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Ink {
    QRgb background;
    QRgb text;
};

// The control drawn twice, with its text and with its text colours made
// transparent: the pixels that differ are the text's own, and the first
// picture has the text's colour there, the second what lies behind it.
// A caret, focus frame or selection does not change between the two.
Ink inkOf(QWidget *widget)
{
    const QPalette original = widget->palette();
    const QImage with = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPalette noText = original;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            noText.setColor(group, role, Qt::transparent);
    widget->setPalette(noText);
    const QImage without = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    widget->setPalette(original);

    Ink ink{};
    double best = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (const QRgb text = with.pixel(x, y), behind = without.pixel(x, y); text != behind)
                if (const double c = contrast(text, behind); c > best)
                    best = c, ink = {behind, text};
    return ink;
}

// Fusion's dark scheme, as desktops with a dark theme hand it to Qt.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A), text(0xEE, 0xEE, 0xEE);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(120));
    palette.setColor(QPalette::Mid, window.darker(120));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    return palette;
}

// White on black, as GTK's HighContrastInverse and qt6ct's high-contrast
// palettes hand it to Qt.
QPalette highContrastPalette()
{
    QPalette palette(Qt::white, Qt::black, Qt::white, Qt::darkGray, Qt::gray, Qt::white, Qt::white,
                     Qt::black, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x1A, 0xEB, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

// The pixels of the two-pixel band around a control, one pixel out, where
// the focus ring is drawn.
QList<QPoint> ringBand(QWidget *control)
{
    const QRect box(control->mapTo(control->window(), QPoint()), control->size());
    const QRect outer = box.adjusted(-3, -3, 3, 3), inner = box.adjusted(-1, -1, 1, 1);
    QList<QPoint> band;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!inner.contains(x, y))
                band << QPoint(x, y);
    return band;
}

QImage picture(QWidget *window)
{
    QCoreApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestColours : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void textIsReadable_data();
    void textIsReadable();
    void focusIsVisible_data();
    void focusIsVisible();
    void kdeSchemeRead();
    void gtkThemeRead_data();
    void gtkThemeRead();
};

void TestColours::cleanup()
{
    for (Toolkit::Form *form : loadedForms())
        Toolkit::Unload(form);
    QTRY_VERIFY(loadedForms().isEmpty());
    QApplication::setPalette(QPalette());
}

enum class Scheme { Light, Dark, DarkAfterOpening };

void TestColours::textIsReadable_data()
{
    QTest::addColumn<Scheme>("scheme");

    QTest::newRow("light") << Scheme::Light;
    QTest::newRow("dark") << Scheme::Dark;
    QTest::newRow("switched to dark while open") << Scheme::DarkAfterOpening;
}

void TestColours::textIsReadable()
{
    QFETCH(Scheme, scheme);

    if (scheme == Scheme::Dark)
        QApplication::setPalette(darkPalette());
    auto *main = Toolkit::Show<Form1>(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hello, World?"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto *about = openAbout<frmAbout>(main);
    QVERIFY(about);
    findEgg(about);
    QVERIFY(unlock<frmSplash>(about));
    if (scheme == Scheme::DarkAfterOpening) {
        QApplication::setPalette(darkPalette()); // the desktop's theme changes
        QTRY_COMPARE(about->palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
    }

    QStringList unreadable;
    int measured = 0;
    for (Toolkit::Form *form : loadedForms()) {
        double lowest = 1e9;
        QString lowestName;
        for (QWidget *control : form->findChildren<QWidget *>()) {
            const bool hasText =
                (qobject_cast<QLabel *>(control) && !static_cast<QLabel *>(control)->text().isEmpty())
                || qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
                || qobject_cast<QPlainTextEdit *>(control);
            if (!hasText || !control->isVisible() || control->window() != form)
                continue;
            const Ink ink = inkOf(control);
            const double ratio = contrast(ink.text, ink.background);
            ++measured;
            if (ratio < lowest)
                lowest = ratio, lowestName = control->objectName();
            if (ratio < 4.5)
                unreadable << QStringLiteral("%1 in %2: %3:1")
                                  .arg(control->objectName(), form->objectName())
                                  .arg(ratio, 0, 'f', 1);
            // As designed: black on a light window.
            if (scheme == Scheme::Light && control->objectName().startsWith(u"lbl")
                && form->objectName() == u"frmAbout" && control->objectName() != u"lblVersion")
                QVERIFY2(qMax(qMax(qRed(ink.text), qGreen(ink.text)), qBlue(ink.text)) <= 0x10,
                         qPrintable(control->objectName())); // black, but for anti-aliasing
        }
        qInfo("%s: lowest contrast %.1f:1 (%s)", qPrintable(form->objectName()), lowest,
              qPrintable(lowestName));
    }
    QCOMPARE(measured, 16); // 7 in the main window, 6 in About, 3 labels on the splash
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u'\n')));
}

void TestColours::focusIsVisible_data()
{
    QTest::addColumn<QPalette>("scheme");

    QTest::newRow("light") << QPalette();
    QTest::newRow("dark") << darkPalette();
    QTest::newRow("high contrast") << highContrastPalette();
}

// Every control the keyboard reaches shows it, as WCAG 2.2 measures a focus
// indicator: at least a two-pixel line around it, each of its pixels 3:1
// or more against the same pixel when the focus is elsewhere. Reached by
// Tab, each picture taken with the focus on one control and the next.
void TestColours::focusIsVisible()
{
    QFETCH(QPalette, scheme);

    QApplication::setPalette(scheme);
    auto *main = Toolkit::Show<Form1>(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(main));
    auto *about = openAbout<frmAbout>(main);
    QVERIFY(about);
    findEgg(about); // Unlock is shown and can take the focus

    QStringList faint;
    for (QWidget *window : {static_cast<QWidget *>(about), static_cast<QWidget *>(main)}) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window);
        QList<QWidget *> stops;
        QList<QImage> pictures;
        for (QWidget *focused = QApplication::focusWidget(); !stops.contains(focused);
             focused = QApplication::focusWidget()) {
            stops << focused;
            pictures << picture(window);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QStringList names;
        for (QWidget *stop : stops)
            names << stop->objectName();
        QVERIFY2(stops.size() == (window == main ? 5 : 3), qPrintable(names.join(u' ')));
        for (qsizetype i = 0; i < stops.size(); ++i) {
            const QImage &focused = pictures[i], &elsewhere = pictures[(i + 1) % stops.size()];
            const QList<QPoint> band = ringBand(stops[i]);
            qsizetype standing = 0;
            double lowest = 1e9;
            for (const QPoint &p : band) {
                const double c = contrast(focused.pixel(p), elsewhere.pixel(p));
                standing += c >= 3;
                lowest = std::min(lowest, c);
            }
            qInfo("%s: %lld of %lld ring pixels at 3:1 or more, lowest %.1f:1",
                  qPrintable(stops[i]->objectName()), qlonglong(standing), qlonglong(band.size()), lowest);
            // A label may cover a few of them, drawn over the ring.
            if (standing < band.size() * 9 / 10)
                faint << stops[i]->objectName();
        }
        if (window == main) {
            // The default button, Translate, looks default, not focused,
            // while the focus is in the input.
            const QImage inInput = pictures[stops.indexOf(main->findChild<QWidget *>(QStringLiteral("txtMulti")))];
            const QImage onTranslate = pictures[stops.indexOf(button(main, "Command1"))];
            qsizetype ringed = 0;
            const QList<QPoint> band = ringBand(button(main, "Command1"));
            for (const QPoint &p : band)
                ringed += contrast(inInput.pixel(p), onTranslate.pixel(p)) >= 3;
            QVERIFY(ringed > band.size() * 9 / 10);
        }
    }
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u' ')));
}

QTEST_MAIN(TestColours)
#include "tst_colours.moc"

// Two folders as on a KDE system: the user's kdeglobals names the window
// colour of its own, the system's holds Breeze Dark's (as its .colors file
// has them). The user's colour wins, the rest come from the system's, and a
// folder pair without a scheme gives none.
void TestColours::kdeSchemeRead()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("user")) && QDir(dir.path()).mkpath(QStringLiteral("system")));
    const auto write = [&dir](const char *folder, const QByteArray &text) {
        QFile file(dir.filePath(QLatin1StringView(folder) + QStringLiteral("/kdeglobals")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    const QStringList folders{dir.filePath(QStringLiteral("user")), dir.filePath(QStringLiteral("system"))};
    write("user", "[General]\nColorScheme=Mine\n");
    QVERIFY(!Toolkit::Appearance::kdePalette(folders));

    write("user", "[Colors:Window]\nBackgroundNormal=10,20,30\n");
    write("system", "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n"
                    "[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=252,252,252\n"
                    "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n"
                    "[Colors:Window]\nBackgroundNormal=42,46,50\nForegroundNormal=252,252,252\n");
    const std::optional<QPalette> palette = Toolkit::Appearance::kdePalette(folders);
    QVERIFY(palette);
    const std::pair<QPalette::ColorRole, QColor> expected[] = {
        {QPalette::Window, QColor(10, 20, 30)},      {QPalette::WindowText, QColor(252, 252, 252)},
        {QPalette::Button, QColor(49, 54, 59)},      {QPalette::ButtonText, QColor(252, 252, 252)},
        {QPalette::Base, QColor(27, 30, 32)},        {QPalette::Text, QColor(252, 252, 252)},
        {QPalette::Highlight, QColor(61, 174, 233)}, {QPalette::HighlightedText, QColor(252, 252, 252)},
    };
    for (const auto &[role, colour] : expected)
        QCOMPARE(palette->color(QPalette::Active, role), colour);
    // Disabled text stands out less than enabled text does.
    QVERIFY(Toolkit::Appearance::contrast(palette->color(QPalette::Disabled, QPalette::WindowText),
                                          palette->color(QPalette::Window))
            < Toolkit::Appearance::contrast(palette->color(QPalette::WindowText), palette->color(QPalette::Window)));
}

// GTK theme names as GTK_THEME and the desktops' settings give them.
void TestColours::gtkThemeRead_data()
{
    using Toolkit::Appearance::Scheme;
    QTest::addColumn<QString>("theme");
    QTest::addColumn<Scheme>("scheme");

    QTest::newRow("GNOME's default") << QStringLiteral("Adwaita") << Scheme::Desktop;
    QTest::newRow("Xfce's default") << QStringLiteral("Greybird") << Scheme::Desktop;
    QTest::newRow("none") << QString() << Scheme::Desktop;
    QTest::newRow("a dark theme of its own") << QStringLiteral("Adwaita-dark") << Scheme::Dark;
    QTest::newRow("Xfce's dark one") << QStringLiteral("Greybird-dark") << Scheme::Dark;
    QTest::newRow("capitalised") << QStringLiteral("Arc-Dark") << Scheme::Dark;
    QTest::newRow("GTK's dark variant") << QStringLiteral("Adwaita:dark") << Scheme::Dark;
    QTest::newRow("dark inside a name") << QStringLiteral("Darkroom") << Scheme::Desktop;
    QTest::newRow("high contrast") << QStringLiteral("HighContrast") << Scheme::HighContrast;
    QTest::newRow("high contrast, dark") << QStringLiteral("HighContrast:dark") << Scheme::HighContrastInverse;
    QTest::newRow("high contrast, inverse") << QStringLiteral("HighContrastInverse") << Scheme::HighContrastInverse;
}

void TestColours::gtkThemeRead()
{
    QFETCH(QString, theme);
    QFETCH(Toolkit::Appearance::Scheme, scheme);
    QCOMPARE(Toolkit::Appearance::fromGtkTheme(theme), scheme);
}
