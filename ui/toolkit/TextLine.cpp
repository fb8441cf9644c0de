#include "TextLine.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QStyleHints>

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
    connect(this, &QLineEdit::textChanged, this, &TextLine::updateCaretBlink);
}

TextLine::~TextLine()
{
    if (steadyCaret_)
        QGuiApplication::styleHints()->setCursorFlashTime(savedFlashTime_);
}

// The blink is the application's setting; only one control has the focus,
// so holding it at zero while this box has the focus changes no other
// control's caret that anyone can see.
void TextLine::updateCaretBlink()
{
    const bool steady = hasFocus() && text().size() >= steadyCaretFrom;
    if (steady == steadyCaret_)
        return;
    QStyleHints *hints = QGuiApplication::styleHints();
    if (steady) {
        savedFlashTime_ = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else {
        hints->setCursorFlashTime(savedFlashTime_);
    }
    steadyCaret_ = steady;
}

bool TextLine::event(QEvent *event)
{
    // QLineEdit drops the selection of an unfocused box whenever its window
    // is activated again, as when the user comes back from pasting elsewhere.
    if (keepSelection_ && event->type() == QEvent::WindowActivate)
        return QWidget::event(event);
    return QLineEdit::event(event);
}

void TextLine::focusInEvent(QFocusEvent *event)
{
    updateCaretBlink(); // before QLineEdit starts the blink
    // Tab would select everything; the user's own selection or caret stays.
    const Qt::FocusReason reason = event->reason();
    if (keepSelection_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
        QFocusEvent kept(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&kept);
    } else {
        QLineEdit::focusInEvent(event);
    }
}

void TextLine::focusOutEvent(QFocusEvent *event)
{
    // QLineEdit keeps its selection only when the whole window loses the
    // focus; treat every move of the focus like that.
    if (keepSelection_ && event->reason() != Qt::PopupFocusReason) {
        QFocusEvent kept(event->type(), Qt::ActiveWindowFocusReason);
        QLineEdit::focusOutEvent(&kept);
    } else {
        QLineEdit::focusOutEvent(event);
    }
    updateCaretBlink();
}

} // namespace Toolkit
