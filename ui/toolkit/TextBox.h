#pragma once

#include "SteadyCaret.h"

#include <QPlainTextEdit>

namespace Toolkit {

// A multi-line text box that gives back exactly what was typed or pasted.
// QTextDocument turns CR, LF, CR LF and U+2029 alike into block breaks, so
// each break remembers the characters it came from.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

    QString text() const;
    // Replaces the selection, as a paste does.
    void insert(const QString &text);

    // The text a change just removed from position, as a screen reader
    // knew it; empty where no screen reader was listening. Qt tells them
    // of removed text only as so many spaces.
    QString removedText(int position, int length) const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    QString text(int from, int to) const;
    int length() const { return document()->characterCount() - 1; }

    SteadyCaret steadyCaret_;
    // The text before the change under way, kept while a screen reader
    // listens; the document's positions are its indexes.
    QString heard_;
};

} // namespace Toolkit
