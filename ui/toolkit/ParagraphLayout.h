#pragma once

#include <QPlainTextDocumentLayout>

namespace Toolkit {

// The multi-line box's layout: Qt's plain-text layout, with each paragraph
// aligned by the direction of its own first strong character, right for
// Hebrew or Arabic, as the single-line box aligns its text. Qt's lays every
// paragraph out at the left (found on 6.4).
class ParagraphLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    QRectF blockBoundingRect(const QTextBlock &block) const override;
};

} // namespace Toolkit
