#pragma once

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace Toolkit {

// A wait cursor while a long piece of work blocks the window, so that it
// does not look dead. Short work shows none, so the cursor never flickers.
// Qt lays text out when it paints, after the work itself is done; the box
// named is painted before the cursor goes, so that share of the wait is
// under it too.
class BusyCursor
{
public:
    // About a tenth of a second of text layout on a slow machine.
    static constexpr qsizetype threshold = 100'000;

    BusyCursor(qsizetype characters, QWidget *paintBeforeDone)
        : on_(characters >= threshold)
        , box_(paintBeforeDone)
    {
        if (on_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (!on_)
            return;
        if (box_)
            box_->repaint();
        QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool on_;
    QPointer<QWidget> box_;
};

} // namespace Toolkit
