#pragma once

#include <QGuiApplication>
#include <QStyleHints>

namespace Toolkit {

// Stops the caret's blink while a box with a long text has the focus: each
// blink repaints the box, and Qt's text boxes lay a long line out again on
// every paint, which keeps a core busy at rest. The blink is the
// application's setting, but only one control has the focus, so holding it
// at zero changes no caret anyone can see.
class SteadyCaret
{
public:
    // From this many characters on.
    static constexpr qsizetype from = 20'000;

    SteadyCaret() = default;
    SteadyCaret(const SteadyCaret &) = delete;
    SteadyCaret &operator=(const SteadyCaret &) = delete;
    ~SteadyCaret() { hold(false); }

    // Says whether anything changed. Letting go writes -1, which hands the
    // blink back to the desktop's own setting, live, rather than to a copy
    // of it taken earlier.
    bool hold(bool on)
    {
        if (on == on_)
            return false;
        QGuiApplication::styleHints()->setCursorFlashTime(on ? 0 : -1);
        on_ = on;
        return true;
    }

private:
    bool on_ = false;
};

} // namespace Toolkit
