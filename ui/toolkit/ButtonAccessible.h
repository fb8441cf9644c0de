/*
 * Presents a QPushButton to screen readers on WidgetAccessible, giving its name, shortcut key,
 * pressed and default states and a Press action that clicks it. Names and shortcuts come from the
 * button's own text unless it has an accessible name.
 */
#pragma once

#include "WidgetAccessible.h"

#include <QKeySequence>
#include <QPushButton>

namespace Toolkit {

// A command button as Qt's own presents it (name, mnemonic, default and
// pressed states, Press), on WidgetAccessible: Qt's own reports its place
// in Qt's scaled pixels, and cannot be told otherwise.
class ButtonAccessible : public WidgetAccessible
{
public:
    explicit ButtonAccessible(QPushButton *button)
        : WidgetAccessible(button, QAccessible::Button)
    {
        // Marks this interface as controlled through the button's clicked signal.
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QString text(QAccessible::Text t) const override
    {
        QString text;
        if (t == QAccessible::Name)
            text = button()->accessibleName().isEmpty() ? withoutMnemonic(button()->text())
                                                        : button()->accessibleName();
        else if (t == QAccessible::Accelerator)
            text = (button()->isDefault() ? QKeySequence(Qt::Key_Enter) : QKeySequence::mnemonic(button()->text()))
                       .toString(QKeySequence::NativeText);
        // An empty result, as for a caption without mnemonic, falls back to the base class's text.
        return text.isEmpty() ? WidgetAccessible::text(t) : text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = WidgetAccessible::state();
        state.pressed = button()->isDown();
        state.defaultButton = button()->isDefault();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = WidgetAccessible::actionNames();
        if (button()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        // A disabled button ignores every action, the base class's ones too.
        if (!button()->isEnabled())
            return;
        if (name == pressAction())
            button()->animateClick();
        else
            WidgetAccessible::doAction(name);
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction())
            return {button()->shortcut().toString()};
        return {};
    }

private:
    QPushButton *button() const { return static_cast<QPushButton *>(widget()); }

    // "&Translate" is "Translate"; "&&" is "&".
    static QString withoutMnemonic(const QString &text)
    {
        QString plain;
        plain.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The character after "&" is kept and the "&" dropped, so "&&" leaves one "&"; a lone
            // "&" at the very end is dropped with nothing after it.
            if (text[i] == u'&' && ++i == text.size())
                break;
            plain += text[i];
        }
        return plain;
    }
};

} // namespace Toolkit
