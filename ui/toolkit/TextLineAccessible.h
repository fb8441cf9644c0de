/*
 * Presents a TextLine to screen readers through Qt's text and editable-text interfaces, taking
 * displayText as the text, so offsets index the characters as shown. Character boxes come from
 * TextLine::characterRect, mapped from the box's coordinates to global ones and then into screen
 * pixels. Point lookups run the same mapping backwards. Edits select the range first and then
 * insert, so they act as typing over a selection does.
 */
#pragma once

#include "TextAccessible.h"
#include "TextLine.h"

namespace Toolkit {

// A single-line box as Qt's own line edit presents it, with its text as
// one run.
class TextLineAccessible : public TextAccessible
{
public:
    explicit TextLineAccessible(TextLine *box)
        : TextAccessible(box, QAccessible::EditableText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->displayText();
        return WidgetAccessible::text(t);
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value && !box()->isReadOnly())
            box()->setText(text);
        else
            WidgetAccessible::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = WidgetAccessible::state();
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
        // mid shortens a range that runs past the end: on "abc", offsets 1 and 10 give "bc".
        return box()->displayText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->displayText().size()); }
    QRect characterRect(int offset) const override
    {
        const QRect rect = box()->characterRect(offset);
        // characterRect is already in the box's own coordinates, so the box itself maps it, not a
        // viewport.
        return toScreenPixels(QRect(box()->mapToGlobal(rect.topLeft()), rect.size()), box());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        // fromScreenPixels undoes toScreenPixels before the point is mapped into the box.
        return box()->cursorPositionAt(box()->mapFromGlobal(fromScreenPixels(point, box())));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The caret moves to the end first, then the start, so the scroll shows the end before
        // settling on the start.
        box()->setCursorPosition(endIndex);
        box()->setCursorPosition(startIndex);
    }
    // QAccessibleEditableTextInterface
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (box()->isReadOnly() || startOffset < 0 || startOffset > endOffset
            || endOffset > box()->text().size())
            return;
        // The range check above keeps anything from being selected or replaced when the offsets
        // are out of range.
        box()->setSelection(startOffset, endOffset - startOffset);
        box()->insert(text);
    }

private:
    TextLine *box() const { return static_cast<TextLine *>(widget()); }
};

} // namespace Toolkit
