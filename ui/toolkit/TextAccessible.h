#pragma once

#include "WidgetAccessible.h"

namespace Toolkit {

// What the two text boxes tell screen readers alike: their text as one run
// of attributes, as Qt's own (6.4 to 6.8 at least) does not (it reports
// each run as empty, and Orca, which reads a line run by run, then drops
// its last character); the caret where the AT-SPI bridge asks for it; and
// edits as a replacement of a range. Places on screen are in the pixels
// AT-SPI clients expect, as the controls' own are.
class TextAccessible : public WidgetAccessible,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface
{
public:
    using WidgetAccessible::WidgetAccessible;

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return WidgetAccessible::interface_cast(type);
    }

    using WidgetAccessible::text;

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        if (offset < 0 || offset > *endOffset)
            *startOffset = *endOffset = -1;
        return QString();
    }
    // -2 is "at the caret" in the AT-SPI bridge.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        return QAccessibleTextInterface::textAtOffset(atCaret(offset), boundaryType, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(atCaret(offset), boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        return QAccessibleTextInterface::textAfterOffset(atCaret(offset), boundaryType, startOffset, endOffset);
    }

    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }

private:
    int atCaret(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

} // namespace Toolkit
