#pragma once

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

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    QString text(int from, int to) const;
};

} // namespace Toolkit
