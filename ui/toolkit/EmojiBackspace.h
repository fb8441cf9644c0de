#pragma once

#include <QKeyEvent>
#include <QString>
#include <QTextBoundaryFinder>

namespace Toolkit {

// How many units at the end of before Backspace should delete when they
// are an emoji sequence: a family joined by U+200D, a flag of regional
// indicators or tags, a keycap, a skin tone, a U+FE0F emoji. Those go
// whole, as in GTK's boxes and the browsers'; one code point at a time, as
// Qt deletes, would leave half a family or a lone letter of a flag. 0 for
// anything else, which Backspace deletes as Qt does: a mark at a time in
// Devanagari or Thai, where that is the convention. before need hold no
// more than sequenceReach units: no sequence is longer.
constexpr qsizetype sequenceReach = 64;

inline qsizetype emojiSequenceLength(QStringView before)
{
    if (before.isEmpty())
        return 0;
    const QString text = before.toString();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.toEnd();
    const qsizetype start = graphemes.toPreviousBoundary();
    if (start < 0)
        return 0;
    for (const char32_t c : QStringView(text).sliced(start).toUcs4()) {
        const bool joins = c == 0x200D || c == 0xFE0F || c == 0x20E3;
        const bool flagOrTone = (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F3FB && c <= 0x1F3FF);
        const bool tag = c >= 0xE0020 && c <= 0xE007F;
        if (joins || flagOrTone || tag)
            return text.size() - start;
    }
    return 0;
}

// Backspace as the boxes take it: alone, or with Shift or from the keypad.
inline bool isBackspace(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Backspace
        && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

} // namespace Toolkit
