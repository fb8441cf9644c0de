#include "TextLine.h"

#include <limits>

namespace Toolkit {

TextLine::TextLine(bool keepSelection, QWidget *parent)
    : QLineEdit(parent)
    , keepSelection_(keepSelection)
{
    setMaxLength(std::numeric_limits<int>::max());
    if (keepSelection) {
        // Painted as selected in an inactive window too.
        QPalette palette = this->palette();
        for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
            palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
        setPalette(palette);
    }
}

TextLine::Selection TextLine::selection() const
{
    const int caret = cursorPosition();
    if (!hasSelectedText())
        return {caret, caret};
    const int start = selectionStart();
    return {caret == start ? selectionEnd() : start, caret};
}

void TextLine::select(Selection selection)
{
    if (selection.anchor == selection.caret)
        setCursorPosition(selection.caret);
    else
        setSelection(selection.anchor, selection.caret - selection.anchor);
}

void TextLine::focusInEvent(QFocusEvent *event)
{
    // Tab would select everything; the user's own selection or caret stays.
    const Selection kept = selection();
    QLineEdit::focusInEvent(event);
    if (keepSelection_)
        select(kept);
}

void TextLine::focusOutEvent(QFocusEvent *event)
{
    const Selection kept = selection();
    QLineEdit::focusOutEvent(event);
    if (keepSelection_)
        select(kept);
}

} // namespace Toolkit
