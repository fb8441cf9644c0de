#include "Accessible.h"

#include "Frame.h"
#include "Image.h"
#include "Line.h"
#include "PictureBox.h"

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

} // namespace

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    if (qobject_cast<PictureBox *>(object) || qobject_cast<Image *>(object))
        return new PictureAccessible(static_cast<QWidget *>(object));
    // A rule and a group, where Qt would say "filler", which screen readers skip.
    if (qobject_cast<Line *>(object))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Separator);
    if (qobject_cast<Frame *>(object))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace Toolkit
