#pragma once

#include "SteadyCaret.h"

#include <QClipboard>
#include <QLineEdit>

namespace Toolkit {

// A single-line text box that takes text of any length: QLineEdit's default
// silently cuts it at 32,767 characters. With keepSelection it keeps its
// selection and caret while another control has the focus: QLineEdit drops
// the selection on every focus move inside the window, and a later insert
// would then no longer replace what the user selected. The kept selection
// is drawn in quieter colours than a focused one, so the user can tell
// which box Ctrl+C will copy from.
class TextLine : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextLine(bool keepSelection, QWidget *parent = nullptr);

    // Where the character at position is drawn, in the box's coordinates,
    // for screen readers that show or review it.
    QRect characterRect(int position) const;

    // QLineEdit keeps an undo step for every character typed, inserted or
    // removed, and never lets one go: hours of work on long texts grow it
    // by megabytes. Once the steps cover more than undoBudget characters,
    // this drops them all; the text, the caret and the selection stay.
    // Called before an edit, so that the edit itself can still be undone.
    void dropUndoPastBudget();
    static constexpr qsizetype undoBudget = qsizetype(1) << 17;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paste(QClipboard::Mode mode);
    void updateSelectionColours();

    bool keepSelection_;
    qsizetype length_ = 0;
    qsizetype selected_ = 0;
    qsizetype undoWeight_ = 0;
    bool settingPalette_ = false;
    SteadyCaret steadyCaret_;
};

} // namespace Toolkit
