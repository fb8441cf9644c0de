#include "Form1.h"
#include "PictureBox.h"
#include "Windows.h"
#include "frmAbout.h"
#include "frmSplash.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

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
    void longTextsTranslatedForHours();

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

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

} // namespace

// Hours of work on a long text, by keys: paste it, translate, select the
// output backwards and translate over it, clear the output, again and
// again. Each translation replaces exactly what was selected, the last
// can still be undone, and the memory stays level.
void TestStress::longTextsTranslatedForHours()
{
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    auto *txtMulti = main->findChild<Toolkit::TextBox *>(QStringLiteral("txtMulti"));
    auto *txtDisplay = main->findChild<QLineEdit *>(QStringLiteral("txtDisplay"));
    QCOMPARE(QApplication::focusWidget(), txtMulti);
    const QString input = QStringLiteral("Hello, World? ").repeated(3000);
    const QString output = QString::fromUtf16(u"H\u00EB||\u00F8\u00B8 W\u00F8r|d\u00BF ").repeated(3000);
    QApplication::clipboard()->setText(input);
    QTest::keyClick(txtMulti, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(txtMulti->text(), input);

    constexpr int hours = 30;
    qint64 residentAfterWarmUp = 0;
    for (int round = 0; round < hours; ++round) {
        QTest::keyClick(txtMulti, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), txtDisplay);
        QTest::keyClick(txtDisplay, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(txtDisplay, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(txtMulti, Qt::Key_Return);
        if (txtDisplay->text() != output)
            QFAIL(qPrintable(QStringLiteral("round %1: the output is %2 characters long, not %3")
                                 .arg(round)
                                 .arg(txtDisplay->text().size())
                                 .arg(output.size())));
        QTest::keyClick(txtDisplay, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(txtDisplay, Qt::Key_Delete);
        QTest::keyClick(txtDisplay, Qt::Key_Backtab, Qt::ShiftModifier);
        if (round == 5)
            residentAfterWarmUp = residentBytes();
    }
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(txtDisplay->text(), output);
    QVERIFY(txtDisplay->isUndoAvailable());

#ifndef UNDER_ADDRESS_SANITIZER
    // QLineEdit's history alone would grow by some 3 MB a round here. (The
    // address sanitizer holds freed memory back, so it is not measured there.)
    const qint64 growth = residentBytes() - residentAfterWarmUp;
    QVERIFY2(growth < 8 << 20, qPrintable(QStringLiteral("grew by %1 MB in %2 rounds")
                                               .arg(growth >> 20)
                                               .arg(hours - 6)));
#endif
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
