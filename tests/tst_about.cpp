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

    void design_data();
    void design();
    void plainState();
    void textFits();
    void eggFound();
    void hintsTipsAgainKeepsState();
    void reopeningStartsPlain();
    void keys_data();
    void keys();
    void mainStaysUsable();
    void eggByKeyboardAlone();
    void eggThroughScreenReaderActions();

private:
    void findEgg()
    {
        QTest::mouseDClick(about->findChild<QWidget *>(QStringLiteral("picIcon")), Qt::LeftButton);
    }

    QPointer<Form1> main;
    QPointer<frmAbout> about;
};

void TestAbout::init()
{
    main = Toolkit::Show<Form1>(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::mouseClick(button(main, "Command2"), Qt::LeftButton);
    about = loaded<frmAbout>();
    QVERIFY2(about, "Hints/Tips opened no About window");
    QVERIFY(QTest::qWaitForWindowActive(about));
}

void TestAbout::cleanup()
{
    if (main)
        Toolkit::Unload(main);
    QTRY_VERIFY(!main && !about);
    QVERIFY2(loadedForms().isEmpty(), "a window outlived its test");
}

void TestAbout::design_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // pixels at 96 dpi

    QTest::newRow("Command1") << QStringLiteral("Command1") << QRect(104, 208, 97, 25);
    QTest::newRow("picIcon") << QStringLiteral("picIcon") << QRect(16, 16, 36, 36);
    QTest::newRow("cmdOK") << QStringLiteral("cmdOK") << QRect(291, 208, 84, 23);
    QTest::newRow("lblDescription") << QStringLiteral("lblDescription") << QRect(70, 75, 259, 94);
    QTest::newRow("lblTitle") << QStringLiteral("lblTitle") << QRect(70, 16, 259, 32);
    QTest::newRow("lblVersion") << QStringLiteral("lblVersion") << QRect(70, 52, 259, 15);
    QTest::newRow("lblDisclaimer") << QStringLiteral("lblDisclaimer") << QRect(25, 183, 258, 55);
}

void TestAbout::design()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    auto *control = about->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name + QStringLiteral(" missing")));
    QCOMPARE(control->geometry(), geometry);
    // Only the icon has a tooltip.
    QCOMPARE(control->toolTip().isEmpty(), name != u"picIcon");
}

void TestAbout::plainState()
{
    QCOMPARE(about->windowTitle(), QStringLiteral("About Vexlor"));
    QCOMPARE(about->geometry(), QRect(156, 129, 382, 244));
    QCOMPARE(about->parentWidget(), main.data()); // owned, so kept in front of it
    const Qt::WindowFlags flags = about->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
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
    QVERIFY(text("lblDescription").contains(QStringLiteral("of use:") + QString(20, u' ')
                                             + QStringLiteral("Type your message")));
    QCOMPARE(text("lblDisclaimer"), QString());
    QVERIFY(!button(about, "Command1")->isVisible());
    QCOMPARE(about->focusWidget(), button(about, "cmdOK"));

    // The separator: a grey line drawn first, a white one over it.
    const QList<QWidget *> lines = about->findChildren<QWidget *>(QStringLiteral("Line1"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0]->property("Index").toInt(), 1);
    QCOMPARE(lines[1]->property("Index").toInt(), 0);
}

void TestAbout::textFits()
{
    findEgg();
    const QStringList overflows = textOverflows(about);
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(u'\n')));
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
    // Unlock sits over the disclaimer and is drawn in front of it.
    QVERIFY(disclaimer->geometry().contains(unlock->geometry()));
    QCOMPARE(about->childAt(unlock->geometry().center()), unlock);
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
    QTest::mouseClick(button(main, "Command2"), Qt::LeftButton);
    QTRY_COMPARE(hintsTips.count(), 2); // Alt+H's click comes after a short animation
    QCOMPARE(loadedCount<frmAbout>(), 1);
    QCOMPARE(loaded<frmAbout>(), about.data());
    QVERIFY(button(about, "Command1")->isVisible());
}

void TestAbout::reopeningStartsPlain()
{
    findEgg();
    QTest::mouseClick(button(about, "cmdOK"), Qt::LeftButton);
    QVERIFY(!about->isVisible());
    QTRY_VERIFY(!about);

    QTest::mouseClick(button(main, "Command2"), Qt::LeftButton);
    about = loaded<frmAbout>();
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
        QTest::keyClick(about->focusWidget(), Qt::Key_Tab);
        QCOMPARE(about->focusWidget(), button(about, "Command1"));
    }
    QTest::keyClick(about->windowHandle(), key);

    QCOMPARE(unloaded(about), closes);
    QCOMPARE(loaded<frmSplash>() != nullptr, opensSplash);
    QVERIFY(main->isVisible());
}

void TestAbout::mainStaysUsable()
{
    auto *txtMulti = main->findChild<Toolkit::TextBox *>(QStringLiteral("txtMulti"));
    main->activateWindow();
    txtMulti->setFocus();
    QTest::keyClicks(txtMulti, QStringLiteral("abc"));
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(main->findChild<QLineEdit *>(QStringLiteral("txtDisplay"))->text(),
             QString::fromUtf16(u"\u00E2b\u00A2"));
    QVERIFY(about->isVisible());
}

void TestAbout::eggByKeyboardAlone()
{
    QTRY_COMPARE(QApplication::focusWidget(), button(about, "cmdOK"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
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
    icon->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(button(about, "Command1")->isVisible());

    QAccessibleInterface *unlock = child(QAccessible::Button, QStringLiteral("Unlock"));
    QVERIFY2(unlock, "Unlock is not there for a screen reader");
    unlock->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(loaded<frmSplash>());
    QAccessibleInterface *splash = QAccessible::queryAccessibleInterface(loaded<frmSplash>());
    QCOMPARE(splash->text(QAccessible::Name), QStringLiteral("Vexlor"));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
