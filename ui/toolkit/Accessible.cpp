#include "Accessible.h"

#include "Form.h"
#include "Frame.h"
#include "Image.h"
#include "Label.h"
#include "Line.h"
#include "PictureBox.h"
#include "TextLine.h"

#include "TextLineAccessible.h"

#include <QAccessibleWidget>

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

} // namespace

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    if (qobject_cast<PictureBox *>(object) || qobject_cast<Image *>(object))
        return new PictureAccessible(static_cast<QWidget *>(object));
    // A rule and a group, where Qt (found on 6.4) would say "filler", which
    // screen readers skip.
    if (qobject_cast<Line *>(object))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Separator);
    if (qobject_cast<TextLine *>(object))
        return new TextLineAccessible(static_cast<TextLine *>(object));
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

} // namespace Toolkit
