#include "Label.h"

#include <QAccessible>

namespace Toolkit {

Label::Label(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setCaption(const QString &caption)
{
    const bool appears = text().isEmpty() && !caption.isEmpty() && isVisible();
    setText(caption);
    if (appears) {
        // Shown anew as a notification, which screen readers announce. They
        // keep a control's role once they have seen it, so the label goes
        // to them as a new object. Hiding and showing within one handler
        // paints nothing in between.
        message_ = true;
        hide();
        if (QAccessible::isActive())
            QAccessible::deleteAccessibleInterface(
                QAccessible::uniqueId(QAccessible::queryAccessibleInterface(this)));
        show();
    }
}

} // namespace Toolkit
