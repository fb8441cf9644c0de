#include "TextLine.h"

#include "BusyCursor.h"
#include "EmojiBackspace.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace Toolkit {

namespace {

QColor mixed(const QColor &a, const QColor &b, qreal share)
{
    return QColor::fromRgbF(a.redF() * share + b.redF() * (1 - share),
                            a.greenF() * share + b.greenF() * (1 - share),
                            a.blueF() * share + b.blueF() * (1 - share));
}

} // namespace

TextLine::TextLine(bool keepSelection, QWidget *parent)
    : QLineEdit(parent)
    , keepSelection_(keepSelection)
{
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        // An edit first removes the selection (QLineEdit tells of the
        // selection's change after the text's), then removes or inserts.
        const qsizetype inserted = text.size() - length_ + selected_;
        undoWeight_ += selected_ + std::abs(inserted);
        length_ = text.size();
        steadyCaret_.follow(this, text.size());
    });
    connect(this, &QLineEdit::selectionChanged, this,
            [this] { selected_ = hasSelectedText() ? selectionLength() : 0; });
    updateSelectionColours();
}

// Measured from the caret, the one place QLineEdit tells, so only the
// text between the caret and the character is laid out. A character spans
// from its own caret place to the next one's, so neighbours abut.
QRect TextLine::characterRect(int position) const
{
    const QString line = displayText();
    position = std::clamp(position, 0, int(line.size()));
    const QRect caret = cursorRect();
    const int from = cursorPosition();
    const QFontMetrics metrics = fontMetrics();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    auto caretX = [&](int at) {
        const int between = at >= from ? metrics.horizontalAdvance(line.mid(from, at - from))
                                       : -metrics.horizontalAdvance(line.mid(at, from - at));
        return caret.center().x() + (rightToLeft ? -between : between);
    };
    const int x = caretX(position);
    // At the end, where no glyph is, the caret's own width.
    if (position == line.size())
        return QRect(x, caret.top(), 1, caret.height());
    const int next = caretX(position + 1);
    return QRect(std::min(x, next), caret.top(), std::abs(next - x), caret.height());
}

void TextLine::dropUndoPastBudget()
{
    if (undoWeight_ <= undoBudget)
        return;
    const int caret = cursorPosition();
    const int anchor = !hasSelectedText()         ? caret
                       : caret == selectionStart() ? selectionEnd()
                                                   : selectionStart();
    // Setting the text is QLineEdit's one way to clear its history; set to
    // itself, it changes nothing else but the selection, put back below.
    setText(text());
    setSelection(anchor, caret - anchor);
    undoWeight_ = 0;
}

// Colours are taken from the window's palette each time, so a theme
// switched while the window is open is followed.
void TextLine::updateSelectionColours()
{
    if (!keepSelection_ || settingPalette_)
        return;
    const QPalette desktop = parentWidget() ? parentWidget()->palette() : QPalette();
    QColor highlight = desktop.color(QPalette::Active, QPalette::Highlight);
    QColor highlightedText = desktop.color(QPalette::Active, QPalette::HighlightedText);
    if (!hasFocus()) {
        // Where the theme has its own look for an inactive selection, that;
        // else the highlight washed into the background, with plain text.
        const QColor inactive = desktop.color(QPalette::Inactive, QPalette::Highlight);
        if (inactive != highlight) {
            highlight = inactive;
            highlightedText = desktop.color(QPalette::Inactive, QPalette::HighlightedText);
        } else {
            highlight = mixed(highlight, desktop.color(QPalette::Active, QPalette::Base), 0.4);
            highlightedText = desktop.color(QPalette::Active, QPalette::Text);
        }
    }
    QPalette palette = this->palette();
    // The same in an inactive window: the selection stays visible there.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, highlightedText);
    }
    settingPalette_ = true;
    setPalette(palette);
    settingPalette_ = false;
}

bool TextLine::event(QEvent *event)
{
    // QLineEdit (found on Qt 6.4) drops the selection of an unfocused box
    // whenever its window is activated again, as when the user comes back
    // from pasting elsewhere.
    if (keepSelection_ && event->type() == QEvent::WindowActivate)
        return QWidget::event(event);
    // Each key or click on a long line lays the whole line out again.
    qsizetype work = 0;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        work = text().size();
        break;
    default:
        break;
    }
    const BusyCursor busy(work, this);
    return QLineEdit::event(event);
}

void TextLine::keyPressEvent(QKeyEvent *event)
{
    if (isBackspace(event) && !isReadOnly() && !hasSelectedText()) {
        const int position = cursorPosition();
        const int from = std::max(0, position - int(sequenceReach));
        if (const qsizetype length = emojiSequenceLength(QStringView(text()).sliced(from, position - from))) {
            setSelection(position, -int(length));
            del();
            return;
        }
    }
    if (event->matches(QKeySequence::Paste) && !isReadOnly())
        paste(QClipboard::Clipboard);
    else
        QLineEdit::keyPressEvent(event);
}

void TextLine::mouseReleaseEvent(QMouseEvent *event)
{
    // A middle click pastes the primary selection, as QLineEdit does.
    if (event->button() == Qt::MiddleButton && !isReadOnly()
        && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        paste(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// The clipboard is read once, and the wait is sized by what it brought: an
// owner that answers only one request (as scripts and password managers
// set it) would give a second read nothing.
void TextLine::paste(QClipboard::Mode mode)
{
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    const BusyCursor busy(text().size() + pasted.size(), this);
    if (!pasted.isEmpty() || hasSelectedText())
        insert(pasted);
}

void TextLine::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        updateSelectionColours();
    QLineEdit::changeEvent(event);
}

void TextLine::focusInEvent(QFocusEvent *event)
{
    steadyCaret_.follow(this, text().size());
    updateSelectionColours();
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
    steadyCaret_.follow(this, text().size());
    updateSelectionColours();
}

} // namespace Toolkit
