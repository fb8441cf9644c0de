#include "Form1.h"
#include "TextFit.h"
#include "HostileText.h"
#include "PictureBox.h"
#include "TranslateQt.h"
#include "Windows.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

using Toolkit::TextBox;

namespace {

QString translated(const QString &text)
{
    return vexlor::TranslateText(text);
}

void paste(TextBox *box, const QString &text)
{
    QApplication::clipboard()->setText(text);
    box->paste();
}

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void design_data();
    void design();
    void window();
    void textFits();

    void translate_data();
    void translate();
    void selectionSurvivesFocusMoves_data();
    void selectionSurvivesFocusMoves();
    void ctrlEnterStartsNewLine();
    void exactText_data();
    void exactText();
    void largeInputArrivesWhole();
    void caretStandsStillOnLongText();
    void busyCursorWhileLongWork_data();
    void busyCursorWhileLongWork();

    void accessKeys_data();
    void accessKeys();
    void enterClicksFocusedButton();
    void closing_data();
    void closing();
    void tabOrder();

private:
    QPointer<Form1> form;
    TextBox *txtMulti = nullptr;
    QLineEdit *txtDisplay = nullptr;
};

void TestForm1::init()
{
    form = Toolkit::Show<Form1>(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(form));
    txtMulti = form->findChild<TextBox *>(QStringLiteral("txtMulti"));
    txtDisplay = form->findChild<QLineEdit *>(QStringLiteral("txtDisplay"));
    QVERIFY2(txtMulti, "txtMulti missing");
    QVERIFY2(txtDisplay, "txtDisplay missing");
}

void TestForm1::cleanup()
{
    if (form)
        Toolkit::Unload(form);
    QTRY_VERIFY(!form);
    QVERIFY2(loadedForms().isEmpty(), "a window outlived its test");
}

void TestForm1::design_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // pixels at 96 dpi
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    auto row = [](const char *name, QRect geometry, const char *text, const char *toolTip) {
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << QString::fromLatin1(text)
                            << QString::fromLatin1(toolTip);
    };
    row("Command2", {200, 128, 73, 33}, "&Hints/Tips", "Get help here, stupid");
    row("Picture1", {336, 8, 36, 36}, "", "Duh, it's a picture");
    row("Command1", {8, 128, 81, 33}, "&Translate", "Press this, dumbass");
    row("txtMulti", {8, 32, 313, 25}, "", "type stuff here, idiot");
    row("txtDisplay", {8, 88, 313, 25}, "", "this is where you copy from, brainiac");
    row("cmdClose", {104, 128, 81, 33}, "&Close", "don't press this");
    row("Label2", {8, 72, 97, 17}, "Translation", "Don't point to me");
    row("Label1", {8, 16, 113, 17}, "To Translate", "this isn't important");
}

void TestForm1::design()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);

    auto *control = form->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name + QStringLiteral(" missing")));
    QCOMPARE(control->geometry(), geometry);
    QVERIFY(control->isVisible());
    QCOMPARE(control->property("text").toString(), text);
    QCOMPARE(control->toolTip(), toolTip);
    // Screen readers read the tooltip as the control's description.
    QCOMPARE(control->accessibleDescription(), toolTip);
}

void TestForm1::window()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Vexlor - ACSII Extended Charector Set Translator"));
    QCOMPARE(form->size(), QSize(379, 165));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window); // its own taskbar entry
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!form->windowIcon().isNull());

    auto *picture = form->findChild<Toolkit::PictureBox *>(QStringLiteral("Picture1"));
    QCOMPARE(picture->picture().size(), QSize(32, 32));
    QCOMPARE(txtMulti->accessibleName(), QStringLiteral("To Translate"));
    QCOMPARE(txtDisplay->accessibleName(), QStringLiteral("Translation"));
    QVERIFY(txtMulti->text().isEmpty());
    QVERIFY(txtDisplay->text().isEmpty());
}

void TestForm1::textFits()
{
    const QStringList overflows = textOverflows(form);
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(u'\n')));
    // The boxes were measured with this font; a fallback would not fit them.
    QCOMPARE(QFontInfo(txtMulti->font()).family(), QStringLiteral("Liberation Sans"));
}

enum class Trigger { EnterInInput, Click, AltT };

void TestForm1::translate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");   // txtDisplay before
    QTest::addColumn<int>("selStart");     // the caret when selLength is 0
    QTest::addColumn<int>("selLength");
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");

    const QString hello = QString::fromUtf16(u"H\u00EB||\u00F8\u00B8 W\u00F8r|d\u00BF");
    QTest::newRow("typed, Enter, into an empty box")
        << QStringLiteral("Hello, World?") << QString() << 0 << 0 << Trigger::EnterInInput
        << hello << 13;
    QTest::newRow("Translate button") << QStringLiteral("Hello, World?") << QString() << 0 << 0
                                      << Trigger::Click << hello << 13;
    QTest::newRow("Alt+T") << QStringLiteral("Hello, World?") << QString() << 0 << 0
                           << Trigger::AltT << hello << 13;
    QTest::newRow("inserted at the caret, rest kept")
        << QStringLiteral("ace") << QStringLiteral("XYZ") << 1 << 0 << Trigger::Click
        << QString::fromUtf16(u"X\u00E2\u00A2\u00EBYZ") << 4;
    QTest::newRow("replaces the whole selection")
        << QStringLiteral("abc") << QStringLiteral("old text") << 0 << 8 << Trigger::Click
        << QString::fromUtf16(u"\u00E2b\u00A2") << 3;
    QTest::newRow("replaces part of the selection")
        << QStringLiteral("a") << QStringLiteral("XYZ") << 1 << 1 << Trigger::EnterInInput
        << QString::fromUtf16(u"X\u00E2Z") << 2;
    QTest::newRow("empty input deletes the selection")
        << QString() << QStringLiteral("XYZ") << 1 << 1 << Trigger::Click << QStringLiteral("XZ")
        << 1;
    QTest::newRow("empty input, no selection: nothing changes")
        << QString() << QStringLiteral("XYZ") << 2 << 0 << Trigger::Click << QStringLiteral("XYZ")
        << 2;
}

void TestForm1::translate()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(Trigger, trigger);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    txtDisplay->setText(output);
    txtDisplay->setSelection(selStart, selLength);
    if (!selLength)
        txtDisplay->setCursorPosition(selStart);
    txtMulti->setFocus();
    QTest::keyClicks(txtMulti, input);

    switch (trigger) {
    case Trigger::EnterInInput:
        QTest::keyClick(txtMulti, Qt::Key_Return);
        break;
    case Trigger::Click:
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        break;
    case Trigger::AltT:
        QTest::keyClick(form->windowHandle(), Qt::Key_T, Qt::AltModifier);
        break;
    }

    // An access key animates the button, so its click comes a moment later.
    QTRY_COMPARE(txtDisplay->text(), expected);
    QCOMPARE(txtDisplay->cursorPosition(), caret);
    QVERIFY(!txtDisplay->hasSelectedText());
    QVERIFY(txtDisplay->hasFocus());
    QCOMPARE(txtMulti->text(), input); // the input is never cleared

    // Again: a second copy lands after the first.
    QTest::keyClick(txtDisplay, Qt::Key_Return);
    QCOMPARE(txtDisplay->text().size(), expected.size() + input.size());
}

enum class FocusMove { ShiftTab, ClickInput, Tab };
enum class Mark { SelectAll, SelectLastTwo, CaretAfterFirst };

// The user's own workflow: translate, select in the output with keys, go
// elsewhere with Tab, Shift+Tab or the mouse, translate again. What was
// selected is replaced; with nothing selected the caret place is kept.
void TestForm1::selectionSurvivesFocusMoves_data()
{
    QTest::addColumn<Mark>("mark");
    QTest::addColumn<FocusMove>("move");
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("expected"); // the output, from "abc" then "xyz"

    const struct {
        Mark mark;
        const char *name;
        const char16_t *expected;
    } marks[] = {
        {Mark::SelectAll, "ctrl+a", u"×ýz"},
        {Mark::SelectLastTwo, "shift+left twice", u"â×ýz"},
        {Mark::CaretAfterFirst, "caret after the first", u"â×ýzb¢"},
    };
    const struct {
        FocusMove move;
        const char *name;
    } moves[] = {{FocusMove::ShiftTab, "shift+tab"}, {FocusMove::ClickInput, "click input"},
                 {FocusMove::Tab, "tab to Translate"}};
    const struct {
        Trigger trigger;
        const char *name;
    } triggers[] = {{Trigger::EnterInInput, "enter"}, {Trigger::Click, "click Translate"},
                    {Trigger::AltT, "alt+t"}};
    for (const auto &mark : marks)
        for (const auto &move : moves)
            for (const auto &trigger : triggers)
                QTest::addRow("%s, %s, %s", mark.name, move.name, trigger.name)
                    << mark.mark << move.move << trigger.trigger
                    << QString::fromUtf16(mark.expected);
}

void TestForm1::selectionSurvivesFocusMoves()
{
    QFETCH(Mark, mark);
    QFETCH(FocusMove, move);
    QFETCH(Trigger, trigger);
    QFETCH(QString, expected);

    QTest::keyClicks(txtMulti, QStringLiteral("abc"));
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), txtDisplay);
    QCOMPARE(txtDisplay->text(), QString::fromUtf16(u"âb¢"));

    switch (mark) {
    case Mark::SelectAll:
        QTest::keyClick(txtDisplay, Qt::Key_A, Qt::ControlModifier);
        break;
    case Mark::SelectLastTwo:
        QTest::keyClick(txtDisplay, Qt::Key_End);
        QTest::keyClick(txtDisplay, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(txtDisplay, Qt::Key_Left, Qt::ShiftModifier);
        break;
    case Mark::CaretAfterFirst:
        QTest::keyClick(txtDisplay, Qt::Key_Home);
        QTest::keyClick(txtDisplay, Qt::Key_Right);
        break;
    }
    const QString selected = txtDisplay->selectedText();
    const int caret = txtDisplay->cursorPosition();

    auto *translate = form->findChild<QPushButton *>(QStringLiteral("Command1"));
    switch (move) {
    case FocusMove::ShiftTab:
        QTest::keyClick(txtDisplay, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case FocusMove::ClickInput:
        QTest::mouseClick(txtMulti->viewport(), Qt::LeftButton);
        break;
    case FocusMove::Tab:
        QTest::keyClick(txtDisplay, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), translate);
        break;
    }
    QVERIFY(!txtDisplay->hasFocus());
    // What the event loop does next (a window activation among it) keeps it too.
    QCoreApplication::processEvents();
    QCOMPARE(txtDisplay->selectedText(), selected);
    QCOMPARE(txtDisplay->cursorPosition(), caret);
    if (!selected.isEmpty()) {
        // Still painted in the selection colours.
        const QImage shot = txtDisplay->grab().toImage();
        const QRgb highlight = txtDisplay->palette().color(QPalette::Highlight).rgb();
        bool painted = false;
        for (int y = 0; y < shot.height() && !painted; ++y)
            for (int x = 0; x < shot.width() && !painted; ++x)
                painted = shot.pixel(x, y) == highlight;
        QVERIFY2(painted, "the kept selection is not drawn as selected");
    }

    if (move != FocusMove::Tab) {
        QTest::keyClick(txtMulti, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(txtMulti, QStringLiteral("xyz"));
    } else {
        // Translate has the focus; Shift+Tab twice to type the new message.
        QTest::keyClick(translate, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(txtDisplay, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), txtMulti);
        QTest::keyClick(txtMulti, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(txtMulti, QStringLiteral("xyz"));
        // Passing through the output box by Tab did not select all of it.
        QCOMPARE(txtDisplay->selectedText(), selected);
    }

    switch (trigger) {
    case Trigger::EnterInInput:
        QTest::keyClick(txtMulti, Qt::Key_Return);
        break;
    case Trigger::Click:
        QTest::mouseClick(translate, Qt::LeftButton);
        break;
    case Trigger::AltT:
        QTest::keyClick(form->windowHandle(), Qt::Key_T, Qt::AltModifier);
        break;
    }
    QTRY_COMPARE(txtDisplay->text(), expected);
    QVERIFY(txtDisplay->hasFocus());
}

void TestForm1::ctrlEnterStartsNewLine()
{
    QTest::keyClicks(txtMulti, QStringLiteral("line one"));
    QTest::keyClick(txtMulti, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(txtMulti, QStringLiteral("line two"));
    QCOMPARE(txtMulti->text(), QStringLiteral("line one\nline two"));
    QVERIFY(txtDisplay->text().isEmpty());

    QTest::keyClick(txtMulti, Qt::Key_Enter); // the keypad's Enter too
    QCOMPARE(txtDisplay->text(), translated(QStringLiteral("line one\nline two")));
}

void TestForm1::exactText_data()
{
    hostileTextRows();
}

void TestForm1::exactText()
{
    QFETCH(QString, text);

    paste(txtMulti, text);
    QCOMPARE(txtMulti->text(), text);
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(txtDisplay->text(), translated(text));
    QCOMPARE(txtMulti->text(), text);

    // Copying out of either box gives back exactly what it holds.
    txtMulti->selectAll();
    txtMulti->copy();
    QCOMPARE(QApplication::clipboard()->text(), text);
    txtDisplay->selectAll();
    txtDisplay->copy();
    QCOMPARE(QApplication::clipboard()->text(), translated(text));
}

void TestForm1::largeInputArrivesWhole()
{
    const QString unit = QString::fromUtf16(
        u"Hello, World? \U0001F600 \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 abc\r\n");
    QString text;
    while (text.size() < 1'000'000)
        text += unit;
    text.truncate(1'000'000);

    paste(txtMulti, text);
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(txtDisplay->text().size(), text.size());
    QVERIFY(txtDisplay->text() == translated(text));
    QVERIFY(txtMulti->text() == text);
}

void TestForm1::caretStandsStillOnLongText()
{
    // A blinking caret repaints the box, and a long line costs a core.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    QVERIFY(flashTime > 0);

    QTest::keyClicks(txtMulti, QStringLiteral("short"));
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(hints->cursorFlashTime(), flashTime); // short text: blinks as usual

    QApplication::clipboard()->setText(QString(200'000, u'x'));
    QTest::keyClick(txtDisplay, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), txtMulti);
    QTest::keyClick(txtMulti, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QVERIFY(txtDisplay->hasFocus());
    QCOMPARE(hints->cursorFlashTime(), 0);

    // Still, the caret is drawn where the user types: one step left among
    // the x's changes nothing on screen but the caret. And it stays drawn,
    // past the half of a usual blink.
    const QImage atEnd = txtDisplay->grab().toImage();
    QTest::keyClick(txtDisplay, Qt::Key_Left);
    const QImage stepLeft = txtDisplay->grab().toImage();
    QVERIFY2(stepLeft != atEnd, "no caret to be seen");
    QTest::qWait(flashTime / 2 + 100);
    QCOMPARE(txtDisplay->grab().toImage(), stepLeft);

    QTest::keyClick(txtDisplay, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(hints->cursorFlashTime(), flashTime); // the others blink again
}

void TestForm1::busyCursorWhileLongWork_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("busy");

    QTest::newRow("a message: no flicker") << 200 << false;
    QTest::newRow("150,000 characters: wait cursor") << 150'000 << true;
}

void TestForm1::busyCursorWhileLongWork()
{
    QFETCH(int, size);
    QFETCH(bool, busy);

    auto waiting = [] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    };
    bool pasteWaited = false;
    bool translateWaited = false;
    connect(txtMulti->document(), &QTextDocument::contentsChanged, this,
            [&] { pasteWaited = waiting(); });
    connect(txtDisplay, &QLineEdit::textChanged, this, [&] { translateWaited = waiting(); });

    QString text;
    while (text.size() < size)
        text += QStringLiteral("a line of text that goes into the box, one of many\n");
    text.truncate(size);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(txtMulti, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(txtMulti->text().size(), size);
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(txtDisplay->text().size(), size);

    QCOMPARE(pasteWaited, busy);
    QCOMPARE(translateWaited, busy);
    QVERIFY(!QGuiApplication::overrideCursor()); // and back to normal after
}

void TestForm1::accessKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("button");

    QTest::newRow("Alt+T: Translate") << Qt::Key_T << QStringLiteral("Command1");
    QTest::newRow("Alt+C: Close") << Qt::Key_C << QStringLiteral("cmdClose");
    QTest::newRow("Alt+H: Hints/Tips") << Qt::Key_H << QStringLiteral("Command2");
}

void TestForm1::accessKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, button);

    QSignalSpy clicked(form->findChild<QPushButton *>(button), &QPushButton::clicked);
    // Through the window system, where shortcuts are matched.
    QTest::keyClick(form->windowHandle(), key, Qt::AltModifier);
    QTRY_COMPARE(clicked.count(), 1);
}

void TestForm1::enterClicksFocusedButton()
{
    // Enter on a focused button clicks that button, not the default one.
    auto *command2 = form->findChild<QPushButton *>(QStringLiteral("Command2"));
    QSignalSpy hints(command2, &QPushButton::clicked);
    QTest::keyClicks(txtMulti, QStringLiteral("abc"));
    command2->setFocus();
    QTest::keyClick(command2, Qt::Key_Return);
    QCOMPARE(hints.count(), 1);
    QVERIFY(txtDisplay->text().isEmpty());

    auto *close = form->findChild<QPushButton *>(QStringLiteral("cmdClose"));
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Return);
    QVERIFY(form->isUnloaded());
    QVERIFY(txtDisplay->text().isEmpty());
}

void TestForm1::closing_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Esc in the input") << QStringLiteral("esc-input");
    QTest::newRow("Esc in the output") << QStringLiteral("esc-output");
    QTest::newRow("Close button") << QStringLiteral("click");
    QTest::newRow("close box") << QStringLiteral("close-box");
}

void TestForm1::closing()
{
    QFETCH(QString, how);

    QTest::keyClicks(txtMulti, QStringLiteral("unsaved text"));
    if (how == u"esc-input")
        QTest::keyClick(txtMulti, Qt::Key_Escape);
    else if (how == u"esc-output")
        QTest::keyClick(txtDisplay, Qt::Key_Escape);
    else if (how == u"click")
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    else
        form->close(); // what the window manager's close box does

    // No confirmation: it is gone at once, and then destroyed.
    QVERIFY(!form->isVisible());
    QVERIFY(form->isUnloaded());
    QTRY_VERIFY(!form);
}

void TestForm1::tabOrder()
{
    QCOMPARE(QApplication::focusWidget(), txtMulti);
    const QStringList expected = {QStringLiteral("txtDisplay"), QStringLiteral("Command1"),
                                  QStringLiteral("cmdClose"), QStringLiteral("Command2"),
                                  QStringLiteral("txtMulti")};
    for (const QString &next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
