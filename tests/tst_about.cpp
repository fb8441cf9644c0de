/*
 * Checks the About window that the main window's Hints/Tips button opens. Each test starts from
 * init, which shows the main window, waits until it is active and opens About from it. Each test
 * ends in cleanup, which unloads the main window and waits until both windows are destroyed and no
 * form is left loaded. The tests cover its layout at several desktop text sizes, captions,
 * tooltips and what a screen reader reads. They also cover the hidden message and Unlock button
 * that findEgg reveals, which keys close it or open the splash, and that the main window stays
 * usable behind it.
 */
#include "Form1.h"
#include "TextFit.h"
#include "Windows.h"
#include "frmAbout.h"
#include "frmSplash.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using Toolkit::Form;

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void tooltips();
    void labelsReadAsPhrases();
    void plainState();
    void eggFound();
    void hintsTipsAgainKeepsState();
    void hintsTipsBringsBackMinimised();
    void reopeningStartsPlain();
    void keys_data();
    void keys();
    void mainStaysUsable();
    void eggByKeyboardAlone();
    void eggThroughScreenReaderActions();

private:
    // The leading :: is needed: inside the class, the unqualified name would find this member
    // itself, not the free helper that takes the window.
    void findEgg() { ::findEgg(about); }

    // QPointer becomes null once its window is destroyed, which is what cleanup and
    // reopeningStartsPlain wait for.
    QPointer<Form1> main;
    QPointer<frmAbout> about;
};

void TestAbout::init()
{
    main = Toolkit::Show<Form1>(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(main));
    about = openAbout<frmAbout>(main.data());
    QVERIFY2(about, "Hints/Tips opened no active About window");
}

void TestAbout::cleanup()
{
    // Only the main window is unloaded; About has to go with it, since the next line waits for
    // both pointers to be null.
    if (main)
        Toolkit::Unload(main);
    QTRY_VERIFY(!main && !about);
    // A form still loaded here would leak into the next test's init.
    QVERIFY2(loadedForms().isEmpty(), "a window outlived its test");
}

void TestAbout::layout_data()
{
    // One row per desktop text size, each giving the point size the layout test fetches.
    DesktopTextSize::rows();
}

void TestAbout::layout()
{
    QFETCH(double, points);

    cleanup(); // the windows open again, at the desktop's text size
    // The size is set between cleanup and init, so that both windows are created at it.
    const DesktopTextSize text(points);
    init();
    // The design's window size, turned into pixels at this text size.
    QCOMPARE(about->size(), QSize(text.px(5730), text.px(3660)));
    findEgg(); // the longest text and every control shown
    // Each control's design rectangle, in the same units as the window size above, scaled to this
    // text size; layoutProblems returns one message per misfit, none when all fit.
    const QStringList problems = layoutProblems(about, {
        {"Command1", {1560, 3120, 1455, 375}},
        {"picIcon", {240, 240, 540, 540}},
        {"cmdOK", {4365, 3120, 1260, 345}},
        {"lblDescription", {1050, 1125, 3885, 1410}},
        {"lblTitle", {1050, 240, 3885, 480}},
        {"lblVersion", {1050, 780, 3885, 225}},
        {"lblDisclaimer", {375, 2745, 3870, 825}},
    }, text.scale());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestAbout::tooltips()
{
    // Only the icon has a tooltip.
    for (QWidget *control : about->findChildren<QWidget *>())
        if (!control->objectName().startsWith(u"qt_"))
            QCOMPARE(control->toolTip().isEmpty(), control->objectName() != u"picIcon");
    QCOMPARE(about->findChild<QWidget *>(QStringLiteral("picIcon"))->toolTip(),
             QStringLiteral("This is also a picture"));
}

// A screen reader reads a dialog's labels in one breath: each one ends in a
// stop, so that it is heard as a phrase of its own.
void TestAbout::labelsReadAsPhrases()
{
    auto name = [this](const char *label) {
        return QAccessible::queryAccessibleInterface(
                   about->findChild<QLabel *>(QLatin1StringView(label)))
            ->text(QAccessible::Name);
    };
    // The accessible name adds the stop the visible caption lacks: shown "Version 1.0   Revision
    // A", read "Version 1.0   Revision A.".
    QCOMPARE(name("lblVersion"), QStringLiteral("Version 1.0   Revision A."));
    QCOMPARE(name("lblTitle"), QStringLiteral("Vexlor - ASCII Extended Charector Set Translator By "
                                              "Orvick and Brastel."));
    QVERIFY(name("lblDescription").endsWith(QStringLiteral("using Shift-Insert or Ctrl+V.")));
    // The description already ends in a stop, so no second one may be added.
    QVERIFY(!name("lblDescription").endsWith(QStringLiteral("..")));
}

void TestAbout::plainState()
{
    QCOMPARE(about->windowTitle(), QStringLiteral("About Vexlor"));
    QCOMPARE(about->geometry(), QRect(156, 129, 382, 244));
    QCOMPARE(about->parentWidget(), main.data()); // owned, so kept in front of it
    const Qt::WindowFlags flags = about->windowFlags();
    // Only the window-type bits are compared; the hint bits are checked separately below.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QCOMPARE(QAccessible::queryAccessibleInterface(about)->role(), QAccessible::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!about->windowIcon().isNull());

    auto text = [this](const char *name) {
        return about->findChild<QLabel *>(QLatin1StringView(name))->text();
    };
    QCOMPARE(text("lblVersion"), QStringLiteral("Version 1.0   Revision A"));
    QCOMPARE(text("lblTitle"),
             QStringLiteral("Vexlor - ASCII Extended Charector Set Translator By Orvick and Brastel"));
    QVERIFY(text("lblDescription").startsWith(QStringLiteral("Although you can obtain help")));
    // The caption keeps its run of exactly 20 spaces between the two sentences.
    QVERIFY(text("lblDescription").contains(QStringLiteral("of use:") + QString(20, u' ')
                                             + QStringLiteral("Type your message")));
    // The disclaimer is empty and Unlock hidden until the egg is found.
    QCOMPARE(text("lblDisclaimer"), QString());
    QVERIFY(!button(about, "Command1")->isVisible());
    QCOMPARE(about->focusWidget(), button(about, "cmdOK"));

    // The separator: a grey line drawn first, a white one over it.
    const QList<QWidget *> lines = about->findChildren<QWidget *>(QStringLiteral("Line1"));
    // Both separator widgets share one name, so child order tells them apart: the grey line comes
    // first and has Index 1, the white one Index 0.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0]->property("Index").toInt(), 1);
    QCOMPARE(lines[1]->property("Index").toInt(), 0);
}

void TestAbout::eggFound()
{
    auto *disclaimer = about->findChild<QLabel *>(QStringLiteral("lblDisclaimer"));
    auto *unlock = button(about, "Command1");
    for (int click = 0; click < 3; ++click) { // further double-clicks change nothing
        findEgg();
        QCOMPARE(disclaimer->text(),
                 QStringLiteral("You found the super secret easter egg of coolness."));
        QVERIFY(unlock->isVisible());
    }
    // The message is one a screen reader announces as it appears, its text
    // a label inside it, which is what Orca 43 brailles.
    QAccessibleInterface *message = QAccessible::queryAccessibleInterface(disclaimer);
    QCOMPARE(message->role(), QAccessible::Notification);
    QCOMPARE(message->childCount(), 1);
    QAccessibleInterface *text = message->child(0);
    QCOMPARE(text->role(), QAccessible::StaticText);
    QCOMPARE(text->text(QAccessible::Name), QStringLiteral("You found the super secret easter egg of coolness."));
    QCOMPARE(text->parent(), message);
    QCOMPARE(message->indexOfChild(text), 0);
    // The text child covers exactly its parent's area, so the screen reader places both at the
    // same spot.
    QCOMPARE(text->rect(), message->rect());
    // Unlock sits over the disclaimer and is drawn in front of it.
    QVERIFY(disclaimer->geometry().contains(unlock->geometry()));
    // childAt returns the topmost child at a point, so this proves the stacking order.
    QCOMPARE(about->childAt(unlock->geometry().center()), unlock);
    // Finding the egg only shows Unlock; it must not open the splash by itself.
    QCOMPARE(about->findChildren<frmSplash *>().size(), 0);
}

void TestAbout::hintsTipsAgainKeepsState()
{
    findEgg();
    QSignalSpy hintsTips(button(main, "Command2"), &QPushButton::clicked);
    // Back in the main window, as a user would be to press its access key.
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main->windowHandle(), Qt::Key_H, Qt::AltModifier);
    clickOn(button(main, "Command2"));
    QTRY_COMPARE(hintsTips.count(), 2); // Alt+H's click comes after a short animation
    // The second and third presses bring back the one About window instead of creating another, so
    // the found egg and Unlock stay.
    QCOMPARE(loadedCount<frmAbout>(), 1);
    QCOMPARE(loaded<frmAbout>(), about.data());
    QVERIFY(button(about, "Command1")->isVisible());
}

void TestAbout::hintsTipsBringsBackMinimised()
{
    // Minimised from the window manager's menu or a shortcut: some desktops
    // give a window without a taskbar entry no other way back.
    about->showMinimized();
    // Minimising goes through the window manager, so the state is polled.
    QTRY_VERIFY(about->isMinimized());
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    clickOn(button(main, "Command2"));
    // The same window is restored, not a new one loaded.
    QCOMPARE(loaded<frmAbout>(), about.data());
    QTRY_VERIFY(!about->isMinimized());
    QVERIFY(about->isVisible());
}

void TestAbout::reopeningStartsPlain()
{
    findEgg();
    clickOn(button(about, "cmdOK"));
    QVERIFY(unloaded(about));
    QTRY_VERIFY(!about);

    main->activateWindow(); // the user clicks the main window
    QVERIFY(QTest::qWaitForWindowActive(main));
    // A freshly opened window must show none of the previous one's egg state.
    about = openAbout<frmAbout>(main.data());
    QVERIFY(about);
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lblDisclaimer"))->text(), QString());
    QVERIFY(!button(about, "Command1")->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Vexlor"));
}

void TestAbout::keys_data()
{
    QTest::addColumn<bool>("egg");
    QTest::addColumn<bool>("focusUnlock");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("opensSplash");

    // Esc always closes, even on Unlock; Enter closes from OK; Enter or Space on Unlock opens the
    // splash and leaves About open.
    QTest::newRow("Esc") << false << false << Qt::Key_Escape << true << false;
    QTest::newRow("Enter") << false << false << Qt::Key_Return << true << false;
    QTest::newRow("egg found, Enter on OK") << true << false << Qt::Key_Return << true << false;
    QTest::newRow("egg found, Esc on Unlock") << true << true << Qt::Key_Escape << true << false;
    QTest::newRow("egg found, Enter on Unlock") << true << true << Qt::Key_Return << false << true;
    QTest::newRow("egg found, Space on Unlock") << true << true << Qt::Key_Space << false << true;
}

void TestAbout::keys()
{
    QFETCH(bool, egg);
    QFETCH(bool, focusUnlock);
    QFETCH(Qt::Key, key);
    QFETCH(bool, closes);
    QFETCH(bool, opensSplash);

    if (egg)
        findEgg();
    if (focusUnlock) {
        // Only the rows with the egg found ask for this, since Unlock is hidden otherwise.
        QTest::keyClick(about->focusWidget(), Qt::Key_Tab);
        QCOMPARE(about->focusWidget(), button(about, "Command1"));
    }
    // Sent to the window, not a widget, so the key goes through shortcut and default-button
    // handling.
    QTest::keyClick(about->windowHandle(), key);

    QCOMPARE(unloaded(about), closes);
    QCOMPARE(loaded<frmSplash>() != nullptr, opensSplash);
    // In every row the main window stays shown, whether or not About closed.
    QVERIFY(main->isVisible());
}

void TestAbout::mainStaysUsable()
{
    // The user clicks into the main window's input and types there, through
    // the window system, which would refuse the keys if About were modal.
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    clickOn(main->findChild<QWidget *>(QStringLiteral("txtMulti")));
    for (char key : {'a', 'b', 'c'})
        QTest::keyClick(main->windowHandle(), key);
    QTest::keyClick(main->windowHandle(), Qt::Key_Return);
    // "abc" translated: a becomes â, b stays, c becomes ¢.
    QCOMPARE(main->findChild<QLineEdit *>(QStringLiteral("txtDisplay"))->text(),
             QString::fromUtf16(u"\u00E2b\u00A2"));
    // About is still open, so it did not block the keys.
    QVERIFY(about->isVisible());
}

void TestAbout::eggByKeyboardAlone()
{
    // Focus arrives only once About's activation has been processed, so it is polled.
    QTRY_COMPARE(QApplication::focusWidget(), button(about, "cmdOK"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The icon takes keyboard focus, which is what lets Space reach it.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("picIcon"));
    // Enter still belongs to OK; Space presses the icon.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lblDisclaimer"))->text(),
             QStringLiteral("You found the super secret easter egg of coolness."));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button(about, "Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(loaded<frmSplash>());
}

void TestAbout::eggThroughScreenReaderActions()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(about);
    QVERIFY(window);
    // Searches only the window's direct children, by exact role and name; null when none matches.
    auto child = [&](QAccessible::Role role, const QString &name) -> QAccessibleInterface * {
        for (int i = 0; i < window->childCount(); ++i)
            if (QAccessibleInterface *c = window->child(i);
                c && c->role() == role && c->text(QAccessible::Name) == name)
                return c;
        return nullptr;
    };
    QAccessibleInterface *icon = child(QAccessible::Graphic, QStringLiteral("Vexlor logo"));
    QVERIFY2(icon, "the icon is no image with a name");
    QVERIFY(icon->actionInterface());
    // The press action reveals Unlock just as the pointer route in findEgg does.
    icon->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(button(about, "Command1")->isVisible());

    QAccessibleInterface *unlock = child(QAccessible::Button, QStringLiteral("Unlock"));
    QVERIFY2(unlock, "Unlock is not there for a screen reader");
    unlock->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The splash appears after the press is handled, so it is polled.
    QTRY_VERIFY(loaded<frmSplash>());
    QAccessibleInterface *splash = QAccessible::queryAccessibleInterface(loaded<frmSplash>());
    QCOMPARE(splash->text(QAccessible::Name), QStringLiteral("Vexlor"));
}

// The class is declared in this file, so its moc output must be included here for Q_OBJECT to
// link.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
