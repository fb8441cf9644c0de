#include "Accessible.h"

#include "Form.h"
#include "Frame.h"
#include "Image.h"
#include "Label.h"
#include "Line.h"
#include "PictureBox.h"
#include "TextBox.h"
#include "TextLine.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleAnnouncementEvent>
#endif

namespace Toolkit {

namespace {

class PictureAccessible : public QAccessibleWidget
{
public:
    explicit PictureAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (activatable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && activatable())
            emit static_cast<PictureBox *>(widget())->doubleClicked();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    // A picture box whose double-click does something: the keyboard and the
    // screen reader get the same thing done.
    bool activatable() const
    {
        auto *box = qobject_cast<PictureBox *>(widget());
        return box && box->focusPolicy() != Qt::NoFocus;
    }
};

// A label is a phrase of its own: Orca reads a dialog's labels in one
// breath, so one that ends without a stop gets one, as a pause. A message
// that appeared at run time is a notification, which Orca announces.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }

    QAccessible::Role role() const override
    {
        return label()->isMessage() ? QAccessible::Notification : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        QString name = label()->accessibleName().isEmpty() ? label()->text()
                                                             : label()->accessibleName();
        if (!name.isEmpty() && !QStringLiteral(".!?:").contains(name.back()))
            name += u'.';
        return name;
    }

private:
    Label *label() const { return static_cast<Label *>(widget()); }
};

// The role is looked up each time: the interface may be made while the
// window is still being built, before it knows what it is.
class FormAccessible : public QAccessibleWidget
{
public:
    explicit FormAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Dialog)
    {
    }

    QAccessible::Role role() const override
    {
        auto *form = qobject_cast<Form *>(widget());
        return form && form->hasTaskbarEntry() ? QAccessible::Window : QAccessible::Dialog;
    }
};

// A single-line box as Qt's own line edit presents it, but with its text
// as one run of attributes: Qt's reports each run as empty, and Orca, which
// reads a line run by run, then drops its last character.
class TextLineAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit TextLineAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->displayText();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value && !box()->isReadOnly())
            box()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !box()->isReadOnly();
        state.readOnly = box()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && box()->hasSelectedText()) {
            *startOffset = box()->selectionStart();
            *endOffset = box()->selectionEnd();
        }
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return QString();
        return box()->displayText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->displayText().size()); }
    QRect characterRect(int offset) const override
    {
        const QRect rect = box()->characterRect(offset);
        return QRect(box()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        box()->setCursorPosition(endIndex);
        box()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        if (offset < 0 || offset > *endOffset)
            *startOffset = *endOffset = -1;
        return QString();
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        // -2 is "at the caret" in the AT-SPI bridge.
        if (offset == -2)
            offset = cursorPosition();
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        if (offset == -2)
            offset = cursorPosition();
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        if (offset == -2)
            offset = cursorPosition();
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (box()->isReadOnly() || startOffset < 0 || startOffset > endOffset
            || endOffset > box()->text().size())
            return;
        box()->setSelection(startOffset, endOffset - startOffset);
        box()->insert(text);
    }

private:
    TextLine *box() const { return static_cast<TextLine *>(widget()); }
};

} // namespace

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    if (qobject_cast<PictureBox *>(object) || qobject_cast<Image *>(object))
        return new PictureAccessible(static_cast<QWidget *>(object));
    // A rule and a group, where Qt would say "filler", which screen readers skip.
    if (qobject_cast<Line *>(object))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Separator);
    if (qobject_cast<TextLine *>(object))
        return new TextLineAccessible(static_cast<QWidget *>(object));
    if (qobject_cast<Label *>(object))
        return new LabelAccessible(static_cast<QWidget *>(object));
    // An ordinary window where the design gives it a taskbar entry, which
    // QDialog would present as a dialog.
    if (qobject_cast<Form *>(object))
        return new FormAccessible(static_cast<QWidget *>(object));
    if (qobject_cast<Frame *>(object))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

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
// as new. They keep what they once asked of it, and Qt tells them only that
// it is now "showing", not that it is "visible": Orca's flat review would
// leave it out until the focus had been on it.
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
// multi-line box as the text it was, where Qt tells it as spaces: Orca read
// thirteen blanks for a deleted "Hello, World?".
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
