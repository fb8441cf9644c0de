#pragma once

#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

namespace Toolkit {

// Stops the caret's blink while a box with a long text has the focus: each
// blink repaints the box, and Qt's text boxes lay a long line out again on
// every paint, which keeps a core busy at rest. The blink is the
// application's setting, but only one control has the focus, so holding it
// at zero changes no caret anyone can see. Qt's boxes follow the setting
// live, so a text that grows past the mark while focused stops at once.
class SteadyCaret
{
public:
    // From this many characters on.
    static constexpr qsizetype from = 20'000;

    SteadyCaret() = default;
    SteadyCaret(const SteadyCaret &) = delete;
    SteadyCaret &operator=(const SteadyCaret &) = delete;
    ~SteadyCaret() { hold(false); }

    // Call on every focus change and every change of the text.
    void follow(const QWidget *box, qsizetype length) { hold(box->hasFocus() && length >= from); }

private:
    // Letting go writes -1, which hands the blink back to the desktop's own
    // setting, live, rather than to a copy of it taken earlier.
    void hold(bool on)
    {
        if (on == on_)
            return;
        QGuiApplication::styleHints()->setCursorFlashTime(on ? 0 : -1);
        on_ = on;
    }

    bool on_ = false;
};

} // namespace Toolkit
