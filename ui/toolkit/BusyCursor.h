#pragma once

#include <QGuiApplication>

namespace Toolkit {

// A wait cursor while a long piece of work blocks the window, so that it
// does not look dead. Short work shows none, so the cursor never flickers.
class BusyCursor
{
public:
    // About a tenth of a second of text layout on a slow machine.
    static constexpr qsizetype threshold = 100'000;

    explicit BusyCursor(qsizetype characters)
        : on_(characters >= threshold)
    {
        if (on_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (on_)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    bool isOn() const { return on_; }

private:
    bool on_;
};

} // namespace Toolkit
