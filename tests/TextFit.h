/*
 * Lists every label with text and every button in a window whose caption does not fit the room the
 * control gives it, as one readable message each, so an empty list means all captions fit. Labels
 * are measured in their contents rectangle with their own alignment and word wrap. Buttons are
 * measured in the style's push-button contents area, centred and with mnemonics.
 */
#pragma once

// Measures every caption of a window against its box with the font the
// control really uses, so a cut-off or wrapped-away word is caught.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QStyleOptionButton>

inline QStringList textOverflows(const QWidget *window)
{
    QStringList overflows;
    auto check = [&](const QWidget *control, const QString &text, const QRect &room, int flags) {
        // The bounding rectangle is placed within room by the flags, so containment checks both
        // size and position; with word wrap, a single word wider than room still sticks out.
        const QRect needed = control->fontMetrics().boundingRect(room, flags, text);
        if (!room.contains(needed))
            overflows << QStringLiteral("%1: \"%2\" needs %3x%4 px, has %5x%6")
                             .arg(control->objectName(), text)
                             .arg(needed.width())
                             .arg(needed.height())
                             .arg(room.width())
                             .arg(room.height());
    };

    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        const int wrap = label->wordWrap() ? Qt::TextWordWrap : 0;
        check(label, label->text(), label->contentsRect(), int(label->alignment()) | wrap);
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // initFrom copies the button's rectangle, state and direction into the option, which the
        // style needs to return the area left inside the frame and bevel.
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents,
                                                           &option, button);
        check(button, button->text(), room, Qt::AlignCenter | Qt::TextShowMnemonic);
    }
    return overflows;
}
