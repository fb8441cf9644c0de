#pragma once

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace Toolkit {

// A wait cursor while a long piece of work blocks the window, so that it
// does not look dead. Short work shows none, so the cursor never flickers.
// Qt lays text out when it paints, after the work itself is done; the box
// named is painted before the cursor goes, so that share of the wait is
// under it too. Inside a wait already shown (a paste inside its key press)
// another one does nothing, so the box is not painted twice.
class BusyCursor
{
public:
    // About a tenth of a second of text layout on a slow machine.
    static constexpr qsizetype threshold = 100'000;

    BusyCursor(qsizetype characters, QWidget *paintBeforeDone)
        : on_(characters >= threshold && !shown_)
        , box_(paintBeforeDone)
    {
        if (!on_)
            return;
        shown_ = true;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (!on_)
            return;
        if (box_)
            box_->repaint();
        QGuiApplication::restoreOverrideCursor();
        shown_ = false;
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    static inline bool shown_ = false;
    bool on_;
    QPointer<QWidget> box_;
};

} // namespace Toolkit
