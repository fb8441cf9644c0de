#include "Form1.h"
#include "PictureBox.h"
#include "Windows.h"
#include "frmAbout.h"
#include "frmSplash.h"

#include <QLabel>
#include <QLineEdit>

// Opens and closes the windows through their real handlers many times: the
// number of live widgets and windows must come back to where it started,
// and each reopened window must be in its design state. Leaks show in the
// sanitizer build, which runs this too.
class TestStress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aboutOpenedAndClosed();
    void splashOpenedAndClosed();
    void translatedOverAndOver();

private:
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static constexpr int rounds = 1000;
    QPointer<Form1> main;
    qsizetype widgetsBefore = 0;
    qsizetype windowsBefore = 0;
};

void TestStress::init()
{
    main = Toolkit::Show<Form1>(nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    widgetsBefore = QApplication::allWidgets().size();
    windowsBefore = QApplication::topLevelWidgets().size();
}

void TestStress::cleanup()
{
    settle();
    QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    Toolkit::Unload(main);
    QTRY_VERIFY(!main);
}

void TestStress::aboutOpenedAndClosed()
{
    for (int round = 0; round < rounds; ++round) {
        button(main, "Command2")->click();
        auto *about = loaded<frmAbout>();
        QVERIFY(about);
        if (about->findChild<QLabel *>(QStringLiteral("lblDisclaimer"))->text() != QString()
            || button(about, "Command1")->isVisibleTo(about))
            QFAIL(qPrintable(QStringLiteral("round %1 reopened out of its design state").arg(round)));
        // Find the egg every other round, so both states are closed from.
        if (round % 2)
            emit about->findChild<Toolkit::PictureBox *>(QStringLiteral("picIcon"))->doubleClicked();
        button(about, "cmdOK")->click();
        settle();
    }
}

void TestStress::splashOpenedAndClosed()
{
    button(main, "Command2")->click();
    auto *about = loaded<frmAbout>();
    emit about->findChild<Toolkit::PictureBox *>(QStringLiteral("picIcon"))->doubleClicked();
    const qsizetype withAbout = QApplication::allWidgets().size();
    for (int round = 0; round < rounds; ++round) {
        button(about, "Command1")->click();
        auto *splash = loaded<frmSplash>();
        QVERIFY(splash);
        QTest::keyClick(splash, Qt::Key_Space);
        QVERIFY(unloaded(splash));
        settle();
    }
    QCOMPARE(QApplication::allWidgets().size(), withAbout);
    button(about, "cmdOK")->click();
}

void TestStress::translatedOverAndOver()
{
    auto *txtMulti = main->findChild<Toolkit::TextBox *>(QStringLiteral("txtMulti"));
    auto *txtDisplay = main->findChild<QLineEdit *>(QStringLiteral("txtDisplay"));
    txtMulti->insert(QStringLiteral("Hello, World?\r\n"));
    for (int round = 0; round < rounds; ++round)
        button(main, "Command1")->click();
    QCOMPARE(txtDisplay->text(), QString::fromUtf16(u"H\u00EB||\u00F8\u00B8 W\u00F8r|d\u00BF\r\n").repeated(rounds));
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
