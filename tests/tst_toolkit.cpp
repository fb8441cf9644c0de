// The toolkit layer on its own: the exact-text box, and designs that are
// wrong stopping at once.

#include "Form.h"
#include "HostileText.h"
#include "TextBox.h"
#include "TextLine.h"

#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTextBlock>

using Toolkit::TextBox;
using Toolkit::TextLine;
using namespace Qt::StringLiterals;

namespace {

// Designs with one fault each, built in a child process (see main).
const Toolkit::Control labelOnly[] = {
    {.kind = Toolkit::Kind::Label, .name = "Label1", .width = 900, .height = 255,
     .caption = u"x"},
};
const Toolkit::Control childBeforeFrame[] = {
    {.kind = Toolkit::Kind::Label, .name = "Label1", .width = 900, .height = 255,
     .caption = u"x", .container = "Frame1"},
    {.kind = Toolkit::Kind::Frame, .name = "Frame1", .width = 1500, .height = 1500},
};
const Toolkit::Control imageWithoutPicture[] = {
    {.kind = Toolkit::Kind::Image, .name = "imgLogo", .width = 480, .height = 480},
};

Toolkit::Design designOf(std::span<const Toolkit::Control> controls)
{
    return {.name = "frmBroken", .caption = u"Broken", .controlBox = true, .icon = nullptr,
            .taskbar = true, .keyPreview = false, .startUp = Toolkit::StartUp::Default,
            .left = 0, .top = 0, .clientWidth = 3000, .clientHeight = 2000,
            .controls = controls};
}

// A window whose code asks for a control its design lacks.
class AsksForMissing : public Toolkit::Form
{
public:
    AsksForMissing()
        : Form(designOf(labelOnly), nullptr)
    {
        control<QLabel>("lblMissing")->setText(QStringLiteral("never"));
    }
};

int buildBroken(const QByteArray &which)
{
    if (which == "missing-control")
        AsksForMissing window;
    else if (which == "child-before-frame")
        Toolkit::Form window(designOf(childBeforeFrame), nullptr);
    else if (which == "image-without-picture")
        Toolkit::Form window(designOf(imageWithoutPicture), nullptr);
    return 0; // not reached when the check works
}

void pasteWithKeys(TextBox *box, QMimeData *data)
{
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class TestToolkit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exactText_data();
    void exactText();
    void breaksSurviveEditing();
    void pastesAnyTextFormat_data();
    void pastesAnyTextFormat();
    void designErrorsStopAtOnce_data();
    void designErrorsStopAtOnce();
    void wholePixelsAtAFraction_data();
    void wholePixelsAtAFraction();
    void noDragWithoutThePress();
    void backspaceTakesWholeEmoji_data();
    void backspaceTakesWholeEmoji();
    void paragraphsAlignByDirection_data();
    void paragraphsAlignByDirection();

private:
    TextBox *box = nullptr;
};

void TestToolkit::init()
{
    box = new TextBox;
    box->resize(300, 60);
    box->show();
    QVERIFY(QTest::qWaitForWindowActive(box));
}

void TestToolkit::cleanup()
{
    delete box;
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window outlived its test");
}

void TestToolkit::exactText_data()
{
    hostileTextRows();
}

void TestToolkit::exactText()
{
    QFETCH(QString, text);

    // In with Ctrl+V, out with Ctrl+A, Ctrl+C: exactly the same text.
    auto *data = new QMimeData;
    data->setText(text);
    pasteWithKeys(box, data);
    QCOMPARE(box->text(), text);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);

    // Cut and pasted back at the end of a line, it is still the same.
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(box->text().isEmpty());
    QTest::keyClicks(box, QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("ab") + text);
}

// A press that ended inside a drag's own event loop: the box never saw the
// release, and Qt's auto-scroll then sends it moves that claim the left
// button while none is down. They must neither select nor start a drag.
void TestToolkit::noDragWithoutThePress()
{
    QTest::keyClicks(box, QStringLiteral("Hello there"));
    QTest::keyClick(box, Qt::Key_Home);
    QWidget *view = box->viewport();
    const QPoint from = box->cursorRect().center();
    const QPoint to = from + QPoint(60, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QCOMPARE(QGuiApplication::mouseButtons(), Qt::NoButton);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QVERIFY(!box->textCursor().hasSelection());
    QCOMPARE(box->textCursor().position(), 0);
}

void TestToolkit::breaksSurviveEditing()
{
    auto *data = new QMimeData;
    data->setText(QStringLiteral("one\r\ntwo\rthree"));
    pasteWithKeys(box, data);
    // Join two lines, type, undo both, redo: each break keeps its characters.
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("onetwo\rthree"));
    QTest::keyClicks(box, QStringLiteral("X"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("oneX\ntwo\rthree"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("one\r\ntwo\rthree"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(box->text(), QStringLiteral("onetwo\rthree"));
}

void TestToolkit::pastesAnyTextFormat_data()
{
    QTest::addColumn<QString>("format");

    // Clipboard owners offer text under one or more of these; any one is enough.
    QTest::newRow("text/plain") << QStringLiteral("text/plain");
    QTest::newRow("text/plain;charset=utf-8 alone") << QStringLiteral("text/plain;charset=utf-8");
}

void TestToolkit::pastesAnyTextFormat()
{
    QFETCH(QString, format);

    const QString text = QString::fromUtf16(u"caf\u00E9 \U0001F600, line\r\ntwo");
    auto *data = new QMimeData;
    data->setData(format, text.toUtf8());
    pasteWithKeys(box, data);
    QCOMPARE(box->text(), text);
}

void TestToolkit::backspaceTakesWholeEmoji_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left"); // after one Backspace at the end

    // An emoji sequence goes whole, as in GTK's boxes.
    QTest::newRow("a family") << QString::fromUtf16(u"a\U0001F468\u200D\U0001F469\u200D\U0001F467") << u"a"_s;
    QTest::newRow("a flag") << QString::fromUtf16(u"a\U0001F1E9\U0001F1EA") << u"a"_s;
    QTest::newRow("two flags") << QString::fromUtf16(u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA")
                               << QString::fromUtf16(u"\U0001F1EB\U0001F1F7");
    QTest::newRow("a flag of tags")
        << QString::fromUtf16(u"a\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F") << u"a"_s;
    QTest::newRow("a skin tone") << QString::fromUtf16(u"a\U0001F44D\U0001F3FD") << u"a"_s;
    QTest::newRow("a keycap") << QString::fromUtf16(u"a1\uFE0F\u20E3") << u"a"_s;
    QTest::newRow("a red heart") << QString::fromUtf16(u"a\u2764\uFE0F") << u"a"_s;
    QTest::newRow("one emoji") << QString::fromUtf16(u"a\U0001F600") << u"a"_s;
    // Everything else as before: a mark at a time where that is the way.
    QTest::newRow("a letter") << u"ab"_s << u"a"_s;
    QTest::newRow("e and its accent") << QString::fromUtf16(u"ae\u0301") << u"ae"_s;
    QTest::newRow("Devanagari ki") << QString::fromUtf16(u"a\u0915\u093F") << QString::fromUtf16(u"a\u0915");
    QTest::newRow("Thai") << QString::fromUtf16(u"a\u0E01\u0E34") << QString::fromUtf16(u"a\u0E01");
}

// In both boxes, typed with keys: the text pasted, Backspace at its end,
// and Ctrl+Z brings the whole sequence back.
void TestToolkit::backspaceTakesWholeEmoji()
{
    QFETCH(QString, text);
    QFETCH(QString, left);

    auto *data = new QMimeData;
    data->setText(text);
    pasteWithKeys(box, data);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), left);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), text);

    TextLine line(false);
    line.show();
    QVERIFY(QTest::qWaitForWindowActive(&line));
    QApplication::clipboard()->setText(text);
    QTest::keyClick(&line, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&line, Qt::Key_Backspace);
    QCOMPARE(line.text(), left);
    QTest::keyClick(&line, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(line.text(), text);
}

void TestToolkit::paragraphsAlignByDirection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sides"); // each paragraph's: l or r

    QTest::newRow("Hebrew") << QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD") << u"r"_s;
    QTest::newRow("Arabic") << QString::fromUtf16(u"\u0645\u0631\u062D\u0628\u0627") << u"r"_s;
    QTest::newRow("Latin") << u"Hello, World?"_s << u"l"_s;
    QTest::newRow("digits, then Hebrew") << QString::fromUtf16(u"123 \u05E9\u05DC\u05D5\u05DD") << u"r"_s;
    QTest::newRow("Latin, then Hebrew") << QString::fromUtf16(u"abc \u05E9\u05DC\u05D5\u05DD") << u"l"_s;
    QTest::newRow("a paragraph each way")
        << QString::fromUtf16(u"Hello\r\n\u05E9\u05DC\u05D5\u05DD\nWorld") << u"lrl"_s;
}

// Each paragraph sits at the side its own direction starts from, in the
// multi-line box (read from the drawn pixels) as in the single-line one.
void TestToolkit::paragraphsAlignByDirection()
{
    QFETCH(QString, text);
    QFETCH(QString, sides);

    // Which side of the area, in the widget's coordinates, its text is
    // nearer to; ? where none is drawn.
    auto side = [](QWidget *surface, QRect area) {
        const QImage drawn = surface->grab().toImage();
        const int ratio = int(drawn.devicePixelRatio());
        const int base = qGray(surface->palette().color(QPalette::Base).rgb());
        const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
        int first = pixels.right() + 1, last = pixels.left() - 1;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                if (qGray(drawn.pixel(x, y)) < base - 64) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        if (last < first)
            return u'?';
        return pixels.right() - last < first - pixels.left() ? u'r' : u'l';
    };

    auto *data = new QMimeData;
    data->setText(text);
    pasteWithKeys(box, data);
    box->resize(300, 120);
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier); // the caret out of the way, at the start
    QString found;
    for (QTextBlock block = box->document()->firstBlock(); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        found += side(box->viewport(), QRect(0, box->cursorRect(at).top(), box->viewport()->width(),
                                             box->cursorRect(at).height()));
    }
    QCOMPARE(found, sides);

    if (sides.size() > 1)
        return;
    TextLine line(false);
    line.resize(300, 30);
    line.show();
    QVERIFY(QTest::qWaitForWindowActive(&line));
    QApplication::clipboard()->setText(text);
    QTest::keyClick(&line, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(line.text(), text);
    // Where its text starts, as drawn (the line places its text as it
    // paints): at the right edge for a right-to-left line.
    QTest::keyClick(&line, Qt::Key_Home);
    line.repaint();
    const QRect caret = line.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QCOMPARE(QString(caret.center().x() > line.width() / 2 ? u'r' : u'l'), sides);
}

void TestToolkit::designErrorsStopAtOnce_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("message");

    QTest::newRow("code asks for a control the design lacks")
        << QStringLiteral("missing-control")
        << QStringLiteral("lblMissing: no such control in the design of frmBroken");
    QTest::newRow("a control listed before its frame")
        << QStringLiteral("child-before-frame")
        << QStringLiteral("Label1: design error in frmBroken: container Frame1 must come before it");
    QTest::newRow("an image without a picture")
        << QStringLiteral("image-without-picture")
        << QStringLiteral("imgLogo: design error in frmBroken: a picture control needs a picture");
}

void TestToolkit::designErrorsStopAtOnce()
{
    QFETCH(QString, which);
    QFETCH(QString, message);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEXLOR_BUILD_BROKEN"), which);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60'000));
    const QString said = QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit); // in release builds too
    QVERIFY2(said.contains(message), qPrintable(said));
}

void TestToolkit::wholePixelsAtAFraction_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("fitted");

    QTest::newRow("whole scale") << 379 << 2.0 << 379;
    QTest::newRow("no scale") << 165 << 1.0 << 165;
    QTest::newRow("1.5, odd") << 379 << 1.5 << 380;
    QTest::newRow("1.5, even") << 382 << 1.5 << 382;
    QTest::newRow("1.25, three short") << 381 << 1.25 << 384;
    QTest::newRow("1.75, one short") << 283 << 1.75 << 284;
    // Whole only every 120 pixels: a window that much larger is not the
    // design, so it stays as drawn.
    QTest::newRow("121/120, too far") << 379 << 121.0 / 120 << 379;
}

void TestToolkit::wholePixelsAtAFraction()
{
    QFETCH(int, length);
    QFETCH(double, ratio);
    QFETCH(int, fitted);
    QCOMPARE(Toolkit::wholePixels(length, ratio), fitted);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (const QByteArray which = qgetenv("VEXLOR_BUILD_BROKEN"); !which.isEmpty())
        return buildBroken(which);
    TestToolkit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toolkit.moc"
