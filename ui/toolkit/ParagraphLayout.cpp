#include "ParagraphLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace Toolkit {

namespace {

// Read through the document, so a long paragraph is not copied for it.
bool startsRightToLeft(const QTextBlock &block)
{
    const QTextDocument *document = block.document();
    const int end = block.position() + block.length() - 1;
    for (int i = block.position(); i < end; ++i) {
        char32_t c = document->characterAt(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < end) {
            const QChar low = document->characterAt(i + 1);
            if (low.isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), low.unicode()), ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

// Qt lays a paragraph out again with the document's options, whose
// alignment has no AlignAbsolute: that is how a paragraph still to be
// aligned is told from one already done. The lines keep their place; the
// alignment is applied as they are drawn and the caret is placed.
QRectF ParagraphLayout::blockBoundingRect(const QTextBlock &block) const
{
    const QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    if (layout && !(layout->textOption().alignment() & Qt::AlignAbsolute)) {
        QTextOption option = layout->textOption();
        option.setAlignment(Qt::AlignAbsolute | (startsRightToLeft(block) ? Qt::AlignRight : Qt::AlignLeft));
        layout->setTextOption(option);
    }
    return rect;
}

} // namespace Toolkit
