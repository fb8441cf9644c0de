// The main window under large input: Translate against the output box's own
// cost of taking the same text, and typing into a long input against typing
// into an empty one. Each timed step includes the repaint that follows it.

#include "Form1.h"
#include "Smoke.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

qsizetype textLength = 1'000'000;

// A pasted text: several scripts, emoji and CR LF line breaks.
QString largeText(qsizetype length, bool lines = true)
{
    const QString unit = QString::fromUtf16(
        u"Hello, World? The quick brown fox \U0001F600 \u05E9\u05DC\u05D5\u05DD "
        u"\u041F\u0440\u0438\u0432\u0435\u0442 jumps over the lazy dog.");
    const QString lineBreak = lines ? QStringLiteral("\r\n") : QStringLiteral(" ");
    QString text;
    text.reserve(length + unit.size() + 2);
    while (text.size() < length)
        text += unit + lineBreak;
    text.truncate(length);
    return text;
}

struct Window {
    Window()
        : form(Toolkit::Show<Form1>(nullptr))
        , txtMulti(form->findChild<Toolkit::TextBox *>(QStringLiteral("txtMulti")))
        , txtDisplay(form->findChild<QLineEdit *>(QStringLiteral("txtDisplay")))
        , translate(form->findChild<QPushButton *>(QStringLiteral("Command1")))
    {
        benchCheck(QTest::qWaitForWindowExposed(form), "the main window was never shown");
    }
    ~Window()
    {
        Toolkit::Unload(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void clearOutput()
    {
        txtDisplay->clear();
        txtDisplay->repaint();
    }

    Form1 *form;
    Toolkit::TextBox *txtMulti;
    QLineEdit *txtDisplay;
    QPushButton *translate;
};

void BM_Translate(benchmark::State &state)
{
    Window window;
    window.txtMulti->insert(largeText(textLength));
    for (auto _ : state) {
        state.PauseTiming();
        window.clearOutput();
        state.ResumeTiming();
        window.translate->click();
        window.txtDisplay->repaint();
    }
}

void BM_InsertUntranslated(benchmark::State &state)
{
    Window window;
    const QString text = largeText(textLength);
    for (auto _ : state) {
        state.PauseTiming();
        window.clearOutput();
        state.ResumeTiming();
        window.txtDisplay->insert(text);
        window.txtDisplay->repaint();
    }
}

// One key and its undoing, so the text keeps its length.
void BM_TypeIntoInput(benchmark::State &state)
{
    Window window;
    const qsizetype length = state.range(0);
    window.txtMulti->insert(largeText(length, state.range(1)));
    window.txtMulti->moveCursor(QTextCursor::End);
    window.txtMulti->setFocus();
    for (auto _ : state) {
        QTest::keyClick(window.txtMulti, Qt::Key_X);
        window.txtMulti->repaint();
        QTest::keyClick(window.txtMulti, Qt::Key_Backspace);
        window.txtMulti->repaint();
    }
}

// Translate pressed again and again: the output box grows by one result
// each time and must keep every earlier one. Reports the cost of one press
// (with its repaint) at the start and at the end.
void BM_RepeatedTranslate(benchmark::State &state)
{
    const int presses = int(state.range(0));
    const QString input = QStringLiteral("Hello, World? ");
    const QString output = QString::fromUtf16(u"H\u00EB||\u00F8\u00B8 W\u00F8r|d\u00BF ");
    for (auto _ : state) {
        Window window;
        window.txtMulti->insert(input);
        const int sample = std::max(1, presses / 10);
        QElapsedTimer clock;
        double firstMs = 0, lastMs = 0;
        for (int press = 0; press < presses; ++press) {
            if (press == 0 || press == presses - sample)
                clock.start();
            window.translate->click();
            window.txtDisplay->repaint();
            if (press == sample - 1)
                firstMs = clock.nsecsElapsed() / 1e6 / sample;
            if (press == presses - 1)
                lastMs = clock.nsecsElapsed() / 1e6 / sample;
        }
        if (window.txtDisplay->text() != output.repeated(presses))
            state.SkipWithError("an earlier result was lost");
        state.counters["first_ms"] = firstMs;
        state.counters["last_ms"] = lastMs;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::vector<char *> args(argv, argv + argc);
    const bool smoke = takeSmokeFlag(args);
    if (smoke)
        textLength = 1000;

    std::vector<benchmark::internal::Benchmark *> benches = {
        benchmark::RegisterBenchmark("Translate", BM_Translate),
        benchmark::RegisterBenchmark("InsertUntranslated", BM_InsertUntranslated),
        // Arguments: the text already in the box, and whether it has line breaks.
        benchmark::RegisterBenchmark("TypeIntoInput", BM_TypeIntoInput)
            ->Args({0, 1})
            ->Args({textLength, 1})
            ->Args({textLength, 0}),
        benchmark::RegisterBenchmark("RepeatedTranslate", BM_RepeatedTranslate)
            ->Arg(smoke ? 10 : 10'000)
            ->Iterations(1),
    };
    for (auto *bench : benches) {
        bench->Unit(benchmark::kMillisecond)->UseRealTime();
        if (smoke)
            bench->Iterations(1);
    }

    return runBenchmarks(args);
}
