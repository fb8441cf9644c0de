#pragma once

#include "TextAccessible.h"
#include "TextBox.h"

#include <QTextCursor>

#include <algorithm>

namespace Toolkit {

// A multi-line box as Qt's own presents it, with the document's positions,
// but with a place for every caret position, on the glyphs as drawn. Qt's
// (found on 6.4) gives none at the end of the text, where the caret is
// while the user types, nor in an empty box, and puts the others 4 pixels
// above the text, so a magnifier following the caret is lost.
class TextBoxAccessible : public TextAccessible
{
public:
    explicit TextBoxAccessible(TextBox *box)
        : TextAccessible(box, QAccessible::EditableText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->toPlainText();
        return WidgetAccessible::text(t);
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value && !box()->isReadOnly())
            box()->setPlainText(text);
        else
            WidgetAccessible::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = WidgetAccessible::state();
        state.editable = !box()->isReadOnly();
        state.readOnly = box()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = box()->textCursor();
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        box()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(clamped(position));
        box()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return QString();
        // Only the range, not the whole document; breaks as toPlainText gives them.
        QTextCursor cursor(box()->document());
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }
    int characterCount() const override { return box()->document()->characterCount() - 1; }

    // The glyph's box on screen; at the end of a line or of the text, where
    // no glyph is, the caret's own.
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset > characterCount())
            return QRect();
        const QRect caret = caretAt(offset);
        QRect rect = caret;
        if (offset < characterCount()) {
            const QRect next = caretAt(offset + 1);
            if (next.top() == caret.top() && next.left() != caret.left())
                rect = QRect(QPoint(std::min(caret.left(), next.left()), caret.top()),
                             QPoint(std::max(caret.left(), next.left()) - 1, caret.bottom()));
        }
        return toScreenPixels(QRect(box()->viewport()->mapToGlobal(rect.topLeft()), rect.size()), box());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inside = box()->viewport()->mapFromGlobal(fromScreenPixels(point, box()));
        if (!box()->viewport()->rect().contains(inside))
            return -1;
        return box()->cursorForPosition(inside).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(clamped(endIndex));
        box()->setTextCursor(cursor);
        cursor.setPosition(clamped(startIndex));
        box()->setTextCursor(cursor);
    }
    // QAccessibleEditableTextInterface
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (box()->isReadOnly() || startOffset < 0 || startOffset > endOffset || endOffset > characterCount())
            return;
        setSelection(0, startOffset, endOffset);
        box()->insert(text);
    }

private:
    TextBox *box() const { return static_cast<TextBox *>(widget()); }

    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    // The caret as drawn before offset, in the viewport's coordinates.
    QRect caretAt(int offset) const
    {
        QTextCursor cursor(box()->document());
        cursor.setPosition(offset);
        return box()->cursorRect(cursor);
    }
};

} // namespace Toolkit
