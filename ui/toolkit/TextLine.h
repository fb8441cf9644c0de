#pragma once

#include <QLineEdit>

namespace Toolkit {

// A single-line text box that takes text of any length: QLineEdit's default
// silently cuts it at 32,767 characters. With keepSelection it keeps its
// selection and caret, painted as they are, while another control has the
// focus: QLineEdit drops the selection on every focus move inside the
// window, and a later insert would then no longer replace what the user
// selected.
class TextLine : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextLine(bool keepSelection, QWidget *parent = nullptr);
    ~TextLine() override;

    // From this length on the caret stands still instead of blinking: each
    // blink repaints the box, and QLineEdit measures its whole text on
    // every paint, which keeps a core busy at a million characters.
    static constexpr qsizetype steadyCaretFrom = 20'000;

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateCaretBlink();

    bool keepSelection_;
    bool steadyCaret_ = false;
    int savedFlashTime_ = 0;
};

} // namespace Toolkit
