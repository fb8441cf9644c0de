#include "Accessible.h"

#include "Form.h"
#include "TextBox.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleAnnouncementEvent>
#endif

// What screen readers are told beyond what Qt tells them: each piece works
// around a release of Qt or Orca, named beside it.

namespace Toolkit {

namespace {

// When a window or control last appeared or went, as screen readers were
// told: Orca 48 drops a second such event from one program within 0.1 s,
// as when a tooltip replaces one that has just gone.
QElapsedTimer lastShowing;
constexpr int showingGap = 150; // ms

void tellToolTipShown()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::ToolTip && window->isVisible()) {
            QAccessibleEvent shown(window, QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&shown);
        }
    }
}

} // namespace

// Qt leaves out the "shown" event of a tooltip window (a Windows screen
// reader read tooltips twice), and Orca presents a tooltip only on that.
// Found on Qt 6.4.
void toolTipShown()
{
    const qint64 since = lastShowing.isValid() ? lastShowing.elapsed() : showingGap;
    if (since >= showingGap)
        tellToolTipShown();
    else
        QTimer::singleShot(showingGap - since, qApp, &tellToolTipShown);
}

namespace {

// A control shown while its window is on screen is introduced to screen readers
// as new. They keep what they once asked of it, and Qt (6.4, 6.8) tells them
// only that it is now "showing", not that it is "visible": the flat review
// of Orca 43 and 48 would leave it out until the focus had been on it.
void introduce(QWidget *control)
{
    QAccessibleEvent gone(control, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&gone);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(gone.accessibleInterface()));
    QAccessibleEvent born(control, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&born);
}

// Hover tooltips and controls shown at run time. A hover shows the tooltip
// while the widget handles QEvent::ToolTip, so it is looked for right after.
class ScreenReaderWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type first: the first call of isActive() starts the bridge to
        // screen readers, whose own events come through here.
        const QEvent::Type type = event->type();
        if ((type != QEvent::ToolTip && type != QEvent::ShowToParent) || !QAccessible::isActive())
            return false;
        if (type == QEvent::ToolTip) {
            QTimer::singleShot(0, this, &toolTipShown);
        } else {
            auto *widget = qobject_cast<QWidget *>(watched);
            auto *form = widget ? qobject_cast<Form *>(widget->parentWidget()) : nullptr;
            // A control, not a message: a label's appearance is announced as
            // such, and must come from the object the reader knows.
            if (form && form->windowHandle() && form->windowHandle()->isExposed()
                && widget->focusPolicy() != Qt::NoFocus)
                introduce(widget);
        }
        return false;
    }
};

// Every change Qt tells screen readers of passes here first.
void tell(QAccessibleEvent *event);

void passOn(QAccessibleEvent *event)
{
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&tell);
}

// Notes when something came or went, and tells text removed from a
// multi-line box as the text it was, where Qt (found on 6.4) tells it as
// spaces: Orca read thirteen blanks for a deleted "Hello, World?".
void tell(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::ObjectShow || event->type() == QAccessible::ObjectHide)
        lastShowing.start();
    auto *box = qobject_cast<TextBox *>(event->object());
    if (box && event->type() == QAccessible::TextRemoved) {
        auto *removal = static_cast<QAccessibleTextRemoveEvent *>(event);
        const QString removed = box->removedText(removal->changePosition(), int(removal->textRemoved().size()));
        if (!removed.isEmpty()) {
            QAccessibleTextRemoveEvent told(box, removal->changePosition(), removed);
            passOn(&told);
            return;
        }
    } else if (box && event->type() == QAccessible::TextUpdated) {
        auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        const QString removed = box->removedText(update->changePosition(), int(update->textRemoved().size()));
        if (!removed.isEmpty()) {
            QAccessibleTextUpdateEvent told(box, update->changePosition(), removed, update->textInserted());
            passOn(&told);
            return;
        }
    }
    passOn(event);
}

} // namespace

void watchForScreenReaders()
{
    static ScreenReaderWatch *watch = nullptr;
    if (!watch) {
        watch = new ScreenReaderWatch(qApp);
        qApp->installEventFilter(watch);
        QAccessible::installUpdateHandler(&tell);
    }
}

void announce(QObject *object, const QString &message)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(object, message);
    QAccessible::updateAccessibility(&event);
#else
    // Qt 6.4 has no way to ask for speech that no control's change causes.
    Q_UNUSED(object)
    Q_UNUSED(message)
#endif
}

} // namespace Toolkit
