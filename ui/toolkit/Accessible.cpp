#include "Accessible.h"

#include "Form.h"
#include "Frame.h"
#include "Image.h"
#include "Label.h"
#include "Line.h"
#include "PictureBox.h"
#include "TextBox.h"
#include "TextLine.h"

#include "ButtonAccessible.h"
#include "TextBoxAccessible.h"
#include "TextLineAccessible.h"
#include "WidgetAccessible.h"

namespace Toolkit {

namespace {

class PictureAccessible : public WidgetAccessible
{
public:
    explicit PictureAccessible(QWidget *widget)
        : WidgetAccessible(widget, QAccessible::Graphic)
    {
    }

    QStringList actionNames() const override
    {
        QStringList names = WidgetAccessible::actionNames();
        if (activatable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && activatable())
            emit static_cast<PictureBox *>(widget())->doubleClicked();
        else
            WidgetAccessible::doAction(name);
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
// breath, so one that ends without a stop gets one, as a pause.
QString phrase(const Label *label)
{
    QString name = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
    if (!name.isEmpty() && !QStringLiteral(".!?:").contains(name.back()))
        name += u'.';
    return name;
}

// A message's text, as a label inside its notification: Orca 43 brailles a
// notification from its labels alone, and reads the labels of a dialog,
// the message's among them, into the dialog's braille line, but none that
// bears its parent's name. It has no widget; the notification owns it.
class MessageTextAccessible : public QAccessibleInterface
{
public:
    explicit MessageTextAccessible(QAccessibleInterface *message)
        : message_(message)
    {
    }

    bool isValid() const override { return message_->isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return message_->window(); }
    QAccessibleInterface *parent() const override { return message_; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? phrase(static_cast<const Label *>(message_->object())) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return message_->rect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state = message_->state();
        state.focusable = state.focused = false;
        return state;
    }

private:
    QAccessibleInterface *message_;
};

// A message that appeared at run time is a notification, which Orca
// announces with the labels inside it.
class LabelAccessible : public WidgetAccessible
{
public:
    explicit LabelAccessible(QWidget *widget)
        : WidgetAccessible(widget, QAccessible::StaticText)
    {
    }

    ~LabelAccessible() override
    {
        if (textId_)
            QAccessible::deleteAccessibleInterface(textId_);
    }

    QAccessible::Role role() const override
    {
        return label()->isMessage() ? QAccessible::Notification : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return WidgetAccessible::text(t);
        return label()->isMessage() ? QString() : phrase(label());
    }

    int childCount() const override { return label()->isMessage() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && label()->isMessage() ? messageText() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == messageText() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

private:
    Label *label() const { return static_cast<Label *>(widget()); }

    // Made on first asking and registered, so screen readers can name it.
    QAccessibleInterface *messageText() const
    {
        if (!textId_)
            textId_ = QAccessible::registerAccessibleInterface(
                new MessageTextAccessible(const_cast<LabelAccessible *>(this)));
        return QAccessible::accessibleInterface(textId_);
    }

    mutable QAccessible::Id textId_ = 0;
};

// The role is looked up each time: the interface may be made while the
// window is still being built, before it knows what it is.
class FormAccessible : public WidgetAccessible
{
public:
    explicit FormAccessible(QWidget *widget)
        : WidgetAccessible(widget, QAccessible::Dialog)
    {
    }

    QAccessible::Role role() const override
    {
        auto *form = qobject_cast<Form *>(widget());
        return form && form->hasTaskbarEntry() ? QAccessible::Window : QAccessible::Dialog;
    }

    QRect rect() const override { return windowOnScreen(QAccessibleWidget::rect(), widget()); }
};

// A text box's viewport, which Qt (found on 6.4) reports focused along
// with the box: a magnifier would have two places to go to.
class ViewportAccessible : public WidgetAccessible
{
public:
    explicit ViewportAccessible(QWidget *widget)
        : WidgetAccessible(widget, QAccessible::Client)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = WidgetAccessible::state();
        state.focused = state.focusable = false;
        return state;
    }
};

} // namespace

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    if (auto *box = qobject_cast<TextBox *>(object->parent()); box && object == box->viewport())
        return new ViewportAccessible(box->viewport());
    if (qobject_cast<PictureBox *>(object) || qobject_cast<Image *>(object))
        return new PictureAccessible(static_cast<QWidget *>(object));
    // A rule and a group, where Qt (found on 6.4) would say "filler", which
    // screen readers skip.
    if (qobject_cast<Line *>(object))
        return new WidgetAccessible(static_cast<QWidget *>(object), QAccessible::Separator);
    if (qobject_cast<TextLine *>(object))
        return new TextLineAccessible(static_cast<TextLine *>(object));
    if (qobject_cast<TextBox *>(object))
        return new TextBoxAccessible(static_cast<TextBox *>(object));
    if (qobject_cast<Label *>(object))
        return new LabelAccessible(static_cast<QWidget *>(object));
    // An ordinary window where the design gives it a taskbar entry, which
    // QDialog would present as a dialog.
    if (auto *button = qobject_cast<QPushButton *>(object))
        return new ButtonAccessible(button);
    if (qobject_cast<Form *>(object))
        return new FormAccessible(static_cast<QWidget *>(object));
    if (qobject_cast<Frame *>(object))
        return new WidgetAccessible(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace Toolkit
