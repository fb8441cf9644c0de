#include "Form1.h"
#include "HostileText.h"
#include "LookAlikes.h"
#include "PictureBox.h"
#include "Windows.h"

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>

#include <optional>

using Toolkit::TextBox;

using expected::translatedByHand;

namespace {

void setClipboard(const QString &text)
{
    // What another program put there; the boxes are reached only by keys.
    QApplication::clipboard()->setText(text);
}

QImage shot(QWidget *widget)
{
    return widget->grab().toImage();
}

} // namespace

enum class Trigger { EnterInInput, Click, AltT };

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captions_data();
    void captions();
    void layout_data();
    void layout();
    void window();
    void buttonsForScreenReaders_data();
    void buttonsForScreenReaders();

    void translate_data();
    void translate();
    void selectionSurvivesFocusMoves_data();
    void selectionSurvivesFocusMoves();
    void ctrlEnterStartsNewLine();
    void exactText_data();
    void exactText();
    void largeInputArrivesWhole();
    void caretStandsStillOnLongText_data();
    void caretStandsStillOnLongText();
    void busyCursorWhileLongWork_data();
    void busyCursorWhileLongWork();

    void accessKeys_data();
    void accessKeys();
    void enterClicksFocusedButton();
    void closing_data();
    void closing();
    void tabOrder();
    void tooltipByKeyboard_data();
    void tooltipByKeyboard();
    void caretPlacesForMagnifiers_data();
    void caretPlacesForMagnifiers();

private:
    void translateBy(Trigger trigger);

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

void TestForm1::captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    auto row = [](const char *name, const char *text, const char *toolTip) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text)
                            << QString::fromLatin1(toolTip);
    };
    row("Command2", "&Hints/Tips", "Get help here, stupid");
    row("Picture1", "", "Duh, it's a picture");
    row("Command1", "&Translate", "Press this, dumbass");
    row("txtMulti", "", "type stuff here, idiot");
    row("txtDisplay", "", "this is where you copy from, brainiac");
    row("cmdClose", "&Close", "don't press this");
    row("Label2", "Translation", "Don't point to me");
    row("Label1", "To Translate", "this isn't important");
}

void TestForm1::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);

    auto *control = form->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name + QStringLiteral(" missing")));
    QVERIFY(control->isVisible());
    QCOMPARE(control->property("text").toString(), text);
    QCOMPARE(control->toolTip(), toolTip);
    // Screen readers read the tooltip as the control's description.
    QCOMPARE(control->accessibleDescription(), toolTip);
}

void TestForm1::layout_data()
{
    DesktopTextSize::rows();
}

// At a larger desktop text size the whole design grows in proportion, and
// every text still fits.
void TestForm1::layout()
{
    QFETCH(double, points);

    cleanup(); // the windows open again, at the desktop's text size
    const DesktopTextSize text(points);
    init();
    QCOMPARE(form->size(), QSize(text.px(5685), text.px(2475)));
    const QStringList problems = layoutProblems(form, {
        {"Command2", {3000, 1920, 1095, 495}},
        {"Picture1", {5040, 120, 540, 540}},
        {"Command1", {120, 1920, 1215, 495}},
        {"txtMulti", {120, 480, 4695, 375}},
        {"txtDisplay", {120, 1320, 4695, 375}},
        {"cmdClose", {1560, 1920, 1215, 495}},
        {"Label2", {120, 1080, 1455, 255}},
        {"Label1", {120, 240, 1695, 255}},
    }, text.scale());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // The boxes were measured with this font; a fallback would not fit them.
    QCOMPARE(QFontInfo(txtMulti->font()).family(), QStringLiteral("Liberation Sans"));
}

void TestForm1::window()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Vexlor - ACSII Extended Charector Set Translator"));
    QCOMPARE(form->size(), QSize(379, 165));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window); // its own taskbar entry
    // An ordinary window to a screen reader too, not a dialog.
    QCOMPARE(QAccessible::queryAccessibleInterface(form)->role(), QAccessible::Window);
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

void TestForm1::buttonsForScreenReaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("accelerator");
    QTest::addColumn<QString>("keyBinding");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("Command1") << "Command1" << "Translate" << "Enter" << "Alt+T" << true;
    QTest::newRow("cmdClose") << "cmdClose" << "Close" << "Alt+C" << "Alt+C" << false;
    QTest::newRow("Command2") << "Command2" << "Hints/Tips" << "Alt+H" << "Alt+H" << false;
}

// What Orca reads of a button and does with it: its caption without the
// access key's mark, its key, the default button's Enter, and Press.
void TestForm1::buttonsForScreenReaders()
{
    QFETCH(QString, name);
    QPushButton *control = button(form, qPrintable(name));
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(control);
    QCOMPARE(button->role(), QAccessible::Button);
    QFETCH(QString, caption);
    QCOMPARE(button->text(QAccessible::Name), caption);
    QFETCH(QString, accelerator);
    QCOMPARE(button->text(QAccessible::Accelerator), accelerator);
    QFETCH(bool, isDefault);
    QCOMPARE(bool(button->state().defaultButton), isDefault);
    QVERIFY(button->state().focusable);

    QAccessibleActionInterface *actions = button->actionInterface();
    QCOMPARE(actions->actionNames(),
             QStringList({QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::setFocusAction()}));
    QFETCH(QString, keyBinding);
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()), QStringList{keyBinding});
    // The button is pressed as a click would press it; Close and Hints/Tips
    // are left to their own suites, which follow what they do.
    if (name == u"Command1") {
        QSignalSpy clicked(control, &QPushButton::clicked);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(clicked.wait());
    }
}

// Translate as the user asks for it: Enter in the input, a click on the
// button, or its access key.
void TestForm1::translateBy(Trigger trigger)
{
    switch (trigger) {
    case Trigger::EnterInInput:
        QTest::keyClick(txtMulti, Qt::Key_Return);
        break;
    case Trigger::Click:
        clickOn(button(form, "Command1"));
        break;
    case Trigger::AltT:
        QTest::keyClick(form->windowHandle(), Qt::Key_T, Qt::AltModifier);
        break;
    }
}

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

    // The output's text, caret and selection made as a user makes them:
    // Tab into it, type, place the caret, select with Shift.
    if (!output.isEmpty()) {
        QTest::keyClick(txtMulti, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), txtDisplay);
        QTest::keyClicks(txtDisplay, output);
        QTest::keyClick(txtDisplay, Qt::Key_Home);
        for (int i = 0; i < selStart; ++i)
            QTest::keyClick(txtDisplay, Qt::Key_Right);
        for (int i = 0; i < selLength; ++i)
            QTest::keyClick(txtDisplay, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(txtDisplay, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QCOMPARE(QApplication::focusWidget(), txtMulti);
    QTest::keyClicks(txtMulti, input);

    // The text lands in a box that has the focus already, so that a screen
    // reader, which follows the focus, hears it arrive.
    std::optional<bool> focusedAsTextLanded;
    QObject watching;
    connect(txtDisplay, &QLineEdit::textChanged, &watching,
            [&] { focusedAsTextLanded = txtDisplay->hasFocus(); });
    translateBy(trigger);

    // An access key animates the button, so its click comes a moment later.
    QTRY_COMPARE(txtDisplay->text(), expected);
    QCOMPARE(txtDisplay->cursorPosition(), caret);
    QVERIFY(!txtDisplay->hasSelectedText());
    QVERIFY(txtDisplay->hasFocus());
    if (expected != output)
        QCOMPARE(focusedAsTextLanded, std::optional(true));
    QCOMPARE(txtMulti->text(), input); // the input is never cleared

    // Again, Enter with the focus in the output: a second copy lands at the
    // caret, right after the first.
    QTest::keyClick(txtDisplay, Qt::Key_Return);
    QCOMPARE(txtDisplay->text(), expected.left(caret) + translatedByHand(input) + expected.mid(caret));
    QCOMPARE(txtDisplay->cursorPosition(), caret + input.size());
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
        clickOn(txtMulti);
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
        // Still painted as selected, but unlike a focused box's selection,
        // so the user can tell which box Ctrl+C copies from.
        const QImage picture = shot(txtDisplay);
        QHash<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ++counts[picture.pixel(x, y)];
        QList<std::pair<int, QRgb>> byCount;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            byCount.append({it.value(), it.key()});
        std::ranges::sort(byCount, std::greater<>());
        const QRgb focused = form->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        QVERIFY2(byCount.size() > 1 && byCount[1].first >= 50,
                 "the kept selection is not drawn as selected");
        QVERIFY2(!counts.contains(focused), "the kept selection looks like a focused one");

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

    translateBy(trigger);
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
    QCOMPARE(txtDisplay->text(), QString::fromUtf16(u"|\u00EC\u00F1\u00EB \u00F8\u00F1\u00EB\n|\u00EC\u00F1\u00EB tw\u00F8"));
}

void TestForm1::exactText_data()
{
    hostileTextRows();
}

void TestForm1::exactText()
{
    QFETCH(QString, text);

    setClipboard(text);
    QTest::keyClick(txtMulti, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(txtMulti->text(), text);
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(txtDisplay->text(), translatedByHand(text));
    QCOMPARE(txtMulti->text(), text);

    // Copying out of either box gives back exactly what it holds.
    QTest::keyClick(txtDisplay, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(txtDisplay, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), translatedByHand(text));
    QTest::keyClick(txtDisplay, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), txtMulti);
    QTest::keyClick(txtMulti, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(txtMulti, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

void TestForm1::largeInputArrivesWhole()
{
    const QString unit = QString::fromUtf16(
        u"Hello, World? \U0001F600 \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 abc\r\n");
    QString text;
    while (text.size() < 1'000'000)
        text += unit;
    text.truncate(1'000'000);

    setClipboard(text);
    QTest::keyClick(txtMulti, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(txtDisplay->text().size(), text.size());
    QVERIFY(txtDisplay->text() == translatedByHand(text));
    QVERIFY(txtMulti->text() == text);
}

enum class LongText { PastedIntoInput, TranslatedIntoOutput, PastedIntoOutput };

void TestForm1::caretStandsStillOnLongText_data()
{
    QTest::addColumn<LongText>("how");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("steady");

    QTest::newRow("input, pasted") << LongText::PastedIntoInput << 200'000 << true;
    QTest::newRow("output, translated") << LongText::TranslatedIntoOutput << 200'000 << true;
    QTest::newRow("output, pasted") << LongText::PastedIntoOutput << 200'000 << true;
    // The mark: 20,000 characters.
    QTest::newRow("input, just long enough") << LongText::PastedIntoInput << 20'000 << true;
    QTest::newRow("input, one short") << LongText::PastedIntoInput << 19'999 << false;
    QTest::newRow("output, just long enough") << LongText::PastedIntoOutput << 20'000 << true;
    QTest::newRow("output, one short") << LongText::PastedIntoOutput << 19'999 << false;
}

// A blinking caret repaints its box, and on a long line that costs a core
// at rest; so from a length on the caret stands still, yet is drawn.
void TestForm1::caretStandsStillOnLongText()
{
    QFETCH(LongText, how);
    QFETCH(int, length);
    QFETCH(bool, steady);

    const int blink = QGuiApplication::styleHints()->cursorFlashTime(); // the desktop's
    QVERIFY(blink > 0);
    // Pictures of the box over one and a half blinks, one every 50 ms.
    auto pictures = [blink](QWidget *box) {
        QSet<QByteArray> seen;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < blink * 3 / 2) {
            const QImage picture = shot(box);
            seen.insert(QByteArray(reinterpret_cast<const char *>(picture.constBits()),
                                   picture.sizeInBytes()));
            QTest::qWait(50);
        }
        return seen.size();
    };

    QSignalSpy blinkSet(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged);
    setClipboard(QString(length, u'x'));
    if (how == LongText::PastedIntoOutput)
        QTest::keyClick(txtMulti, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    if (how == LongText::TranslatedIntoOutput)
        QTest::keyClick(txtMulti, Qt::Key_Return);
    QWidget *box = how == LongText::PastedIntoInput ? static_cast<QWidget *>(txtMulti) : txtDisplay;
    QCOMPARE(QApplication::focusWidget(), box);

    // The caret is drawn where the user types: one step left among the
    // x's changes nothing on screen but the caret.
    const QImage atEnd = shot(box);
    QTest::keyClick(box, Qt::Key_Left);
    QVERIFY2(shot(box) != atEnd, "no caret to be seen");
    if (!steady) {
        QVERIFY(pictures(box) > 1);
        // One more character, typed while the box has the focus: it holds.
        QTest::keyClick(box, Qt::Key_X);
        QCOMPARE(pictures(box), 1);
        return;
    }
    QCOMPARE(pictures(box), 1);

    // Emptied, the same box blinks again, at the desktop's own rate.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QVERIFY(pictures(box) > 1);
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), blink);
    // Handed back as "no value of the program's own" (-1), not as a copy of
    // the desktop's: a later change on the desktop must still reach us.
    QVERIFY(!blinkSet.isEmpty());
    QCOMPARE(blinkSet.last().value(0).toInt(), -1);
}

void TestForm1::busyCursorWhileLongWork_data()
{
    QTest::addColumn<int>("input");   // characters pasted into the input first
    QTest::addColumn<int>("output");  // characters pasted into the output first
    QTest::addColumn<bool>("inOutput"); // where the work is done: Tab there first
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("pasted");  // what the work pastes, if it pastes
    QTest::addColumn<bool>("busy");

    const QKeySequence paste(QKeySequence::Paste), enter(Qt::Key_Return), end(Qt::Key_End),
        undo(QKeySequence::Undo);
    QTest::newRow("a message pasted: no flicker") << 0 << 0 << false << paste << 200 << false;
    QTest::newRow("150,000 pasted into the input") << 0 << 0 << false << paste << 150'000 << true;
    QTest::newRow("a message translated") << 200 << 0 << false << enter << 0 << false;
    QTest::newRow("150,000 translated") << 150'000 << 0 << false << enter << 0 << true;
    QTest::newRow("a message translated into a long output")
        << 20 << 150'000 << false << enter << 0 << true;
    QTest::newRow("End in a short output") << 0 << 200 << true << end << 0 << false;
    QTest::newRow("End in a long output") << 0 << 150'000 << true << end << 0 << true;
    QTest::newRow("Ctrl+Z in a long output") << 0 << 150'000 << true << undo << 0 << true;
    QTest::newRow("a message pasted into a long output")
        << 0 << 150'000 << true << paste << 20 << true;
}

void TestForm1::busyCursorWhileLongWork()
{
    QFETCH(int, input);
    QFETCH(int, output);
    QFETCH(bool, inOutput);
    QFETCH(QKeySequence, keys);
    QFETCH(int, pasted);
    QFETCH(bool, busy);

    auto text = [](int size) {
        QString text;
        while (text.size() < size)
            text += QStringLiteral("a line of text that goes into the box, one of many ");
        text.truncate(size);
        return text;
    };
    if (output) {
        setClipboard(text(output));
        QTest::keyClick(txtMulti, Qt::Key_Tab);
        QTest::keyClick(txtDisplay, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(txtDisplay, Qt::Key_Home);
        QTest::keyClick(txtDisplay, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    if (input) {
        setClipboard(text(input));
        QTest::keyClick(txtMulti, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(QApplication::focusWidget(), txtMulti);
    if (inOutput)
        QTest::keyClick(txtMulti, Qt::Key_Tab);
    if (pasted)
        setClipboard(text(pasted));

    // Whether the wait cursor is up whenever a box changes under the work.
    bool changed = false;
    bool waited = true;
    auto seen = [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        changed = true;
        waited = waited && cursor && cursor->shape() == Qt::WaitCursor;
    };
    {
        QObject watching; // the connections die with this scope, before the locals
        connect(txtMulti->document(), &QTextDocument::contentsChanged, &watching, seen);
        connect(txtDisplay, &QLineEdit::textChanged, &watching, seen);
        connect(txtDisplay, &QLineEdit::cursorPositionChanged, &watching, seen);
        QTest::keySequence(QApplication::focusWidget(), keys);
    }
    QVERIFY2(changed, "the work changed nothing");
    QCOMPARE(waited, busy);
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
    QSignalSpy hints(button(form, "Command2"), &QPushButton::clicked);
    QTest::keyClicks(txtMulti, QStringLiteral("abc"));
    for (int tab = 0; tab < 4; ++tab) // the output, Translate, Close, Hints/Tips
        QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button(form, "Command2"));
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    QCOMPARE(hints.count(), 1);
    QVERIFY(txtDisplay->text().isEmpty());

    // Back from About to the main window, whose focus stayed on Hints/Tips.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), button(form, "cmdClose"));
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    QVERIFY(unloaded(form));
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
        clickOn(button(form, "cmdClose"));
    else
        form->close(); // what the window manager's close box does

    // No confirmation: it is gone at once, and then destroyed.
    QVERIFY(!form || !form->isVisible());
    QVERIFY(unloaded(form));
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

void TestForm1::tooltipByKeyboard_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("input") << 0 << QStringLiteral("type stuff here, idiot");
    QTest::newRow("output") << 1 << QStringLiteral("this is where you copy from, brainiac");
    QTest::newRow("Translate") << 2 << QStringLiteral("Press this, dumbass");
    QTest::newRow("Close") << 3 << QStringLiteral("don't press this");
    QTest::newRow("Hints/Tips") << 4 << QStringLiteral("Get help here, stupid");
}

// Shift+F1 shows the focused control's tooltip, for those who cannot hover.
void TestForm1::tooltipByKeyboard()
{
    QFETCH(int, tabs);
    QFETCH(QString, tooltip);

    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::ShiftModifier);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tooltip);
    QToolTip::hideText();
}

void TestForm1::caretPlacesForMagnifiers_data()
{
    QTest::addColumn<QString>("box");

    QTest::newRow("input") << QStringLiteral("txtMulti");
    QTest::newRow("output") << QStringLiteral("txtDisplay");
}

// A magnifier that follows the caret asks where each caret position is,
// through the box's accessible text: every one has a place, the end of the
// text and an empty box included, and each character's place holds its
// glyph as drawn. No warning is printed on the way.
void TestForm1::caretPlacesForMagnifiers()
{
    QFETCH(QString, box);

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    auto *control = form->findChild<QWidget *>(box);
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(control)->textInterface();
    QVERIFY(text);
    auto place = [&](int offset) {
        const QRect rect = text->characterRect(offset);
        return QRect(control->mapFromGlobal(rect.topLeft()), rect.size());
    };
    // Where the text goes, in the box's coordinates.
    QWidget *surface = box == u"txtMulti" ? txtMulti->viewport() : control;
    const QRect inside(surface->mapTo(control, QPoint(0, 0)), surface->size());

    QVERIFY(inside.contains(place(0))); // the empty box
    QVERIFY(!place(0).isEmpty());
    QTest::keyClicks(txtMulti, QStringLiteral("Hello, World?"));
    const QString shown = box == u"txtMulti" ? QStringLiteral("Hello, World?") : QStringLiteral("Hë||ø¸ Wør|d¿");
    if (box == u"txtDisplay")
        QTest::keyClick(txtMulti, Qt::Key_Return);
    QCOMPARE(text->characterCount(), shown.size());
    QCOMPARE(text->cursorPosition(), shown.size()); // as the user left it
    // The glyphs without the caret, which is drawn only in the focused box;
    // read in the device's pixels, and the places with them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!control->hasFocus());
    const QImage drawn = control->grab().toImage();
    const int ratio = int(drawn.devicePixelRatio());
    auto device = [ratio](const QRect &rect) {
        return QRect(rect.topLeft() * ratio, rect.size() * ratio);
    };
    const int base = qGray(control->palette().color(QPalette::Base).rgb());
    auto ink = [&](int x, int y) { return qGray(drawn.pixel(x, y)) < base - 96; };
    const QRect area = device(inside);
    int inkTop = area.bottom(), inkBottom = area.top();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(x, y)) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    QVERIFY2(inkTop <= inkBottom, "no text drawn");

    for (int offset = 0; offset <= shown.size(); ++offset) {
        const QRect rect = place(offset);
        const QString where = QStringLiteral("offset %1: %2,%3 %4x%5")
                                  .arg(offset).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        QVERIFY2(!rect.isEmpty() && inside.contains(rect), qPrintable(where));
        // The line's height holds every glyph, descenders included.
        const QRect pixels = device(rect);
        QVERIFY2(pixels.top() <= inkTop && pixels.bottom() >= inkBottom, qPrintable(where));
        if (offset == shown.size())
            break;
        // The next place starts where this one ends.
        QCOMPARE(place(offset + 1).left(), rect.right() + 1);
        if (shown[offset] == u' ')
            continue;
        bool glyph = false;
        for (int x = pixels.left(); x <= pixels.right() && !glyph; ++x)
            for (int y = inkTop; y <= inkBottom && !glyph; ++y)
                glyph = ink(x, y);
        QVERIFY2(glyph, qPrintable(where + QStringLiteral(" holds no ink of ") + shown[offset]));
    }
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
