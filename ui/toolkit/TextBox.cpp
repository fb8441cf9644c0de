#include "TextBox.h"

#include "BusyCursor.h"
#include "EmojiBackspace.h"
#include "ParagraphLayout.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

#include <algorithm>

namespace Toolkit {

namespace {

constexpr int BreakProperty = QTextFormat::UserProperty + 1;

// How many characters of text, from i, QTextCursor::insertText would turn
// into one block break.
qsizetype breakLength(const QString &text, qsizetype i)
{
    switch (text.at(i).unicode()) {
    case u'\r':
        return i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
    case u'\n':
    case u'\u2029':
    case u'\uFDD0': // QTextBeginningOfFrame
    case u'\uFDD1': // QTextEndOfFrame
        return 1;
    default:
        return 0;
    }
}

} // namespace

TextBox::TextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // Each paragraph laid out, and aligned, by its own direction, as the
    // single-line box does; Qt's takes the widget's for all of them.
    auto *paragraphs = new QTextDocument(this);
    paragraphs->setDocumentLayout(new ParagraphLayout(paragraphs));
    paragraphs->setDefaultFont(font());
    QTextOption option = paragraphs->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    paragraphs->setDefaultTextOption(option);
    setDocument(paragraphs);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        steadyCaret_.follow(this, length());
        // After Qt has told screen readers of the change.
        heard_ = QAccessible::isActive() ? toPlainText() : QString();
    });
    if (QAccessible::isActive())
        heard_ = toPlainText();
}

QString TextBox::removedText(int position, int length) const
{
    if (position < 0 || length < 0 || position + length > heard_.size())
        return {};
    return heard_.mid(position, length);
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    steadyCaret_.follow(this, length());
    QPlainTextEdit::focusInEvent(event);
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    steadyCaret_.follow(this, length());
}

QString TextBox::text() const
{
    return text(0, document()->characterCount() - 1);
}

QString TextBox::text(int from, int to) const
{
    QString out;
    out.reserve(to - from);
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = block.position();
        if (start > from) {
            // The break in front of this block is in range.
            const QString original = block.charFormat().property(BreakProperty).toString();
            out += original.isEmpty() ? QStringLiteral("\n") : original;
        }
        const QString line = block.text();
        const qsizetype first = std::max(from, start) - start;
        const qsizetype last = std::min<qsizetype>(to - start, line.size());
        if (last > first)
            out += QStringView(line).sliced(first, last - first);
    }
    return out;
}

void TextBox::insert(const QString &text)
{
    const BusyCursor busy(length() + text.size(), viewport());
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QTextCharFormat plain = cursor.charFormat();
    plain.clearProperty(BreakProperty);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = breakLength(text, i);
        if (!length) {
            ++i;
            continue;
        }
        cursor.insertText(text.sliced(start, i - start), plain);
        QTextCharFormat separator = plain;
        separator.setProperty(BreakProperty, text.sliced(i, length));
        cursor.insertBlock(cursor.blockFormat(), separator);
        i += length;
        start = i;
    }
    cursor.insertText(text.sliced(start), plain);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    // Each key on a long text lays it out again. A paste is sized by what
    // it brings, in insert(): the clipboard is read once, by the paste
    // itself, as an owner that answers only one request expects.
    const BusyCursor busy(length(), viewport());
    if (isBackspace(event) && !isReadOnly() && !textCursor().hasSelection()) {
        QTextCursor cursor = textCursor();
        const int from = std::max(cursor.block().position(), cursor.position() - int(sequenceReach));
        QString before;
        for (int i = from; i < cursor.position(); ++i)
            before += document()->characterAt(i);
        if (const qsizetype length = emojiSequenceLength(before)) {
            cursor.setPosition(cursor.position() - int(length), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            setTextCursor(cursor);
            return;
        }
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ControlModifier)
            insert(QStringLiteral("\n"));
        else
            event->ignore(); // the window's default button takes Enter
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::mousePressEvent(QMouseEvent *event)
{
    const BusyCursor busy(length(), viewport());
    QPlainTextEdit::mousePressEvent(event);
}

void TextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const BusyCursor busy(length(), viewport());
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

void TextBox::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton)
        && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        // The user's press ended inside a drag's own event loop, where this
        // box never saw the release. QPlainTextEdit's auto-scroll timer (found
        // on Qt 6.4) then keeps sending moves "with the button down", and each
        // one would start a new drag nobody asked for. End the press here
        // instead, which also stops that timer; the caret and selection stay.
        const QTextCursor kept = textCursor();
        QMouseEvent release(QEvent::MouseButtonRelease, event->position(),
                            event->scenePosition(), event->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, event->modifiers());
        QPlainTextEdit::mouseReleaseEvent(&release);
        setTextCursor(kept);
        return;
    }
    QPlainTextEdit::mouseMoveEvent(event);
}

// hasText() (Qt 6.4 to 6.8) looks only for text/plain, yet text() also reads
// text/plain;charset=utf-8, which some clipboard owners offer alone.
bool TextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return !source->text().isEmpty() || QPlainTextEdit::canInsertFromMimeData(source);
}

void TextBox::insertFromMimeData(const QMimeData *source)
{
    if (const QString text = source->text(); !text.isEmpty())
        insert(text);
}

QMimeData *TextBox::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *mime = new QMimeData;
    mime->setText(text(cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

} // namespace Toolkit
